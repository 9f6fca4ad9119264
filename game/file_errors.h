#pragma once

namespace snirkel {

// The host call that failed, as far as the message depends on it.
enum class FileOp { OpenWrite, Write, Close, OpenRead, Read };

// The message the game stops with when `op` fails with `errnoValue`. Never null.
const char* FileErrorMessage(FileOp op, int errnoValue);

}  // namespace snirkel
