// Game pads in the page: the browser's standard gamepads, read each time the machine runs once
// the browser has shown one. What their buttons and stick type is the game's pad mapping.
'use strict';

var SnirkelPads = (() => {
  let seen = new Set();

  // Gives each pad's state to give(index, pressed, stickX, stickY), bit i of `pressed` its
  // button i, and tells gone(index) of a pad no longer there. Pads of another layout than
  // the standard one are left alone: their buttons could mean anything.
  function poll(give, gone) {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const now = new Set();
    for (const pad of pads) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
      now.add(pad.index);
      let pressed = 0;
      pad.buttons.forEach((button, bit) => {
        if (bit < 32 && button && button.pressed) pressed |= 1 << bit;
      });
      give(pad.index, pressed >>> 0, Number(pad.axes[0]), Number(pad.axes[1]));
    }
    for (const index of seen) {
      if (!now.has(index)) gone(index);
    }
    seen = now;
  }

  // Whether a pad was there at the last look.
  const any = () => seen.size > 0;

  return { poll, any };
})();
