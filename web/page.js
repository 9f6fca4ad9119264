// The page around the game: storage for drive C:, the start button, the timer loop, keys,
// the tone and the picture. The game itself is the compiled module; this only serves it.
'use strict';

var SnirkelPage = (() => {
  const kDriveRoot = '/drive_c';
  const kSyncEveryMillis = 2000;
  // The machine runs from a timer set to its next wake-up rather than on animation frames:
  // a frame loop makes the browser paint on every display frame. The module says when
  // (page milliseconds), or one of these.
  const kOnlyOnInput = -1;
  const kEnded = -2;
  // Past this the page's storage is taken as refused and drive C: lives in memory only.
  const kStorageWaitMillis = 5000;
  // One page plays on drive C: at a time. The name is the lock's and the channel's.
  const kDriveClaim = 'snirkel-drive_c';
  // A page reloaded or come back to may ask for the drive before the page it replaces has
  // let go: it waits this long for it (real time) before taking another page to hold it.
  const kClaimWaitMillis = 1000;
  // Without Web Locks, the page holding the drive answers on a channel within this.
  const kChannelAnswerMillis = 250;
  // The drive as last written, kept synchronously in localStorage as well (see keepJournal).
  const kJournalKey = 'snirkel-drive_c';
  const kJournalMostChars = 1 << 20;
  // Like the desktop's speaker: a comfortable level, with short fades so tones do not click.
  const kPeak = 0.2;
  const kRampSeconds = 0.0015;
  // A running audio context costs about a percent of a core even in silence, so it sleeps
  // where no tone can come, after the last tone has had time to end.
  const kAudioRestMillis = 1000;
  // A context not running this long after it was asked to is taken as one that never will
  // (no sound server): the game plays on silent, and the page says so.
  const kSoundStartMillis = 3000;
  const kPictureWidth = 640;
  const kPictureHeight = 480;
  // How often a pad in play is read: once a display frame.
  const kPadMillis = 16;
  // The browser reads the pads 250 times a second for as long as the page listens for them
  // (or once asked for them), which costs more than all the rest of an idle page. Until a
  // pad is there, the page listens in glimpses; one held or pressed meanwhile is found at
  // the next. A glimpse of fifteen reads: the reading is what costs (a quarter of a second
  // of it every two was 0.25% of a core in Chromium, this 0.05%), and one read shows a
  // pad held down. Starting and stopping to listen costs Chromium's page about 1.5 ms each,
  // so a glimpse comes every four seconds. The first of a run is longer, paid once: a
  // player who has just started one and takes up a pad is found at once.
  const kPadGlimpseMillis = 60;
  const kPadFirstGlimpseMillis = 250;
  const kPadLookEveryMillis = 4000;

  const canvas = document.getElementById('screen');
  // Desynchronized: the canvas hands each picture to the display itself, without a frame of
  // the whole page (style, paint, commit, compositing) for every step. That is over a third
  // of what the browser spent in play.
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  const startButton = document.getElementById('start');
  const endedLine = document.getElementById('ended');
  const notice = document.getElementById('notice');
  const lines = document.getElementById('lines');
  const footer = document.querySelector('footer');
  const replayLink = document.getElementById('replay');

  let storage = 'loading';
  let state = 'loading';  // then 'ready' (start button), 'running', 'ended' or 'failed'
  let wakeTimer = null;
  let syncTimer = null;
  let padLookTimer = null;
  let padListening = false;
  let padGlimpseMillis = kPadFirstGlimpseMillis;
  let audio = null;
  let tone = null;
  let audioRest = null;
  let soundWanted = false;
  let resuming = false;
  let soundStartTimer = null;
  let ranSinceAsked = false;
  const notices = {storage: '', sound: ''};
  let picture = null;
  let readyMillis = null;
  let startedMillis = null;
  let firstPictureMillis = null;
  let syncedPasses = -1;

  function say(text) { notice.textContent = text; }

  function tell(what, text) {
    notices[what] = text;
    say([notices.storage, notices.sound].filter(Boolean).join(' '));
  }

  const kTakenNotice = 'Another tab or window plays on drive C:; this one plays on a drive in memory.';
  const kRefusedNotice = 'The page storage is refused: drive C: lives in memory and is lost with the page.';

  // --- drive C: in the page's storage ---

  // The page's own connection to the database IDBFS keeps drive C: in: null while closed
  // (the page left, or another page asked for a new version of the database).
  let database = null;
  let opening = null;
  // Counts the closes, so that an open that was under way at one is let go.
  let closes = 0;

  function forgetDatabase() {
    if (database) database.close();
    database = null;
    opening = null;
    ++closes;
    delete IDBFS.dbs[kDriveRoot];
  }

  // Opens the database as IDBFS would, and lends IDBFS the connection. Another page's new
  // version closes it rather than waiting on this one; one that blocks this open is waited
  // on only as long as the load waits for storage.
  function openDatabase() {
    if (database) return Promise.resolve(database);
    if (opening) return opening;
    const at = closes;
    opening = new Promise((resolve, reject) => {
      const request = indexedDB.open(kDriveRoot, IDBFS.DB_VERSION);
      request.onupgradeneeded = () => {
        const store = request.result.objectStoreNames.contains(IDBFS.DB_STORE_NAME)
                          ? request.transaction.objectStore(IDBFS.DB_STORE_NAME)
                          : request.result.createObjectStore(IDBFS.DB_STORE_NAME);
        if (!store.indexNames.contains('timestamp')) {
          store.createIndex('timestamp', 'timestamp', {unique: false});
        }
      };
      request.onsuccess = () => {
        const opened = request.result;
        opened.onversionchange = () => { if (database === opened) forgetDatabase(); else opened.close(); };
        // Left meanwhile: the page that comes back opens it again.
        if (at !== closes) {
          opened.close();
          reject(new Error('the page was left'));
          return;
        }
        database = opened;
        IDBFS.dbs[kDriveRoot] = opened;
        resolve(opened);
      };
      request.onerror = (event) => {
        event.preventDefault();
        if (at === closes) opening = null;
        reject(request.error);
      };
    });
    return opening;
  }

  // --- one page per drive ---

  // Like the desktop's lock on its folder: a second tab or window of the page plays on a
  // drive in memory and says so, and the first one's game goes on untouched. Web Locks
  // where the engine has them (the browser lets go of a page's lock when the page goes);
  // else the page holding the drive answers on a channel those asking for it.
  let claimed = false;
  let letGo = null;
  let claimChannel = null;
  let driveTaken = false;
  const pageId = Math.random().toString(36).slice(2) + Date.now().toString(36);

  function claimByLock(wait) {
    return new Promise((resolve, reject) => {
      const options = wait ? {signal: AbortSignal.timeout(kClaimWaitMillis)} : {ifAvailable: true};
      navigator.locks.request(kDriveClaim, options, (lock) => {
        if (!lock) return resolve(false);
        resolve(true);
        return new Promise((release) => { letGo = release; });
      }).catch((error) => {
        // Not had within the wait.
        if (error && ['AbortError', 'TimeoutError'].includes(error.name)) resolve(false);
        else reject(error);
      });
    });
  }

  function claimByChannel() {
    if (typeof BroadcastChannel !== 'function') return Promise.resolve(true);
    if (!claimChannel) {
      claimChannel = new BroadcastChannel(kDriveClaim);
      claimChannel.onmessage = ({data}) => {
        if (data && data.asks && claimed) claimChannel.postMessage({holds: pageId});
      };
    }
    return new Promise((resolve) => {
      let held = false;
      const listen = ({data}) => {
        // Two pages asking at once: the smaller id takes it.
        if (data && (data.holds || (data.asks && data.asks < pageId))) held = true;
      };
      claimChannel.addEventListener('message', listen);
      claimChannel.postMessage({asks: pageId});
      setTimeout(() => {
        claimChannel.removeEventListener('message', listen);
        resolve(!held);
      }, kChannelAnswerMillis);
    });
  }

  // Whether this page has the drive now.
  async function claimDrive() {
    let mine;
    if (navigator.locks && typeof navigator.locks.request === 'function') {
      try {
        mine = await claimByLock(false);
        if (!mine && typeof AbortSignal.timeout === 'function') mine = await claimByLock(true);
      } catch (e) {
        mine = await claimByChannel();  // locks refused to this page
      }
    } else {
      mine = await claimByChannel();
    }
    claimed = mine;
    return mine;
  }

  function releaseDrive() {
    claimed = false;
    if (letGo) letGo();
    letGo = null;
  }

  // Another page has played on the drive meanwhile (it was let go while this page was
  // away, or two claims crossed): this page's game goes on in memory.
  function loseDrive() {
    releaseDrive();
    forgetDatabase();
    storage = 'memory';
    driveTaken = true;
    clearTimeout(syncTimer);
    syncTimer = null;
    if (state !== 'loading') tell('storage', kTakenNotice);
  }

  // --- the drive kept in localStorage as well ---

  // An IndexedDB write started as the page goes may finish only when it is shown again, or
  // never (WebKit's, on a reload or a closed tab); localStorage is written at once. So every
  // write of the drive goes to both, numbered, and the load takes the newer of the two.
  // Each record of the drive in IndexedDB carries the number of its write.
  let sequence = 0;
  // The journal as this page last wrote or read it: another writer shows in a change.
  let journalSeen = null;

  // A file or folder of the drive as the journal has it: [path, {mode, timestamp, contents}],
  // contents a byte a character (null for a folder).
  function journalEntry(item) {
    if (!Array.isArray(item) || item.length !== 2) return false;
    // Not a pattern: the build's dead-code pass drops an array pattern's declaration.
    const path = item[0];
    const entry = item[1];
    return typeof path === 'string' && path.startsWith(kDriveRoot + '/') && !path.split('/').includes('..') &&
           entry !== null && typeof entry === 'object' && Number.isSafeInteger(entry.mode) &&
           Number.isFinite(entry.timestamp) &&
           (FS.isDir(entry.mode) ? entry.contents === null
                                 : FS.isFile(entry.mode) && typeof entry.contents === 'string' &&
                                       /^[\x00-\xff]*$/.test(entry.contents));
  }

  // The journal, or null if there is none or it is not whole (IndexedDB then alone counts).
  function readJournal() {
    try {
      const kept = JSON.parse(localStorage.getItem(kJournalKey));
      if (kept && Number.isSafeInteger(kept.sequence) && Array.isArray(kept.entries) &&
          kept.entries.every(journalEntry)) {
        return kept;
      }
    } catch (e) {
      // refused, or not ours
    }
    return null;
  }

  function stillOurs() {
    const kept = readJournal();
    return !kept || !journalSeen ||
           (kept.sequence === journalSeen.sequence && kept.writer === journalSeen.writer);
  }

  function toText(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return text;
  }

  // The drive's files and folders as text, as the journal keeps them.
  function driveEntries() {
    const entries = [];
    for (const path of drivePaths()) {
      IDBFS.loadLocalEntry(path, (error, entry) => {
        if (error) throw error;
        entries.push([path, {mode: entry.mode, timestamp: +entry.timestamp,
                             contents: entry.contents ? toText(entry.contents) : null}]);
      });
    }
    return entries;
  }

  // The drive as this page last stored or read it: a write that would change nothing is not
  // made, so that a page that only looked leaves the drive to the page it was taken from.
  let lastEntries = null;

  function keepJournal(entries) {
    journalSeen = {sequence, writer: pageId};
    try {
      const text = JSON.stringify(Object.assign({entries}, journalSeen));
      // A drive too large for it is kept in IndexedDB alone; an older copy here would lose
      // to IndexedDB's newer number anyway.
      if (text.length > kJournalMostChars) throw new Error('too large');
      localStorage.setItem(kJournalKey, text);
    } catch (e) {
      try { localStorage.removeItem(kJournalKey); } catch (e2) { /* refused */ }
      journalSeen = null;
    }
  }

  // The largest write number of the records in IndexedDB, 0 for none.
  function storedSequence(opened) {
    return new Promise((resolve, reject) => {
      const request = opened.transaction([IDBFS.DB_STORE_NAME]).objectStore(IDBFS.DB_STORE_NAME).getAll();
      request.onsuccess = () => {
        let most = 0;
        for (const entry of request.result) {
          if (entry && Number.isSafeInteger(entry.sequence)) most = Math.max(most, entry.sequence);
        }
        resolve(most);
      };
      request.onerror = () => reject(request.error);
    });
  }

  // The drive as IndexedDB gave it, replaced by the journal's if that one is newer, and
  // IndexedDB brought up to it.
  function takeNewer(opened, stored) {
    storedPaths = new Set(drivePaths());
    const kept = readJournal();
    sequence = Math.max(stored, kept ? kept.sequence : 0);
    journalSeen = kept && {sequence: kept.sequence, writer: kept.writer};
    if (!kept || kept.sequence <= stored) {
      lastEntries = JSON.stringify(driveEntries());
      return Promise.resolve();
    }
    const wanted = new Map(kept.entries);
    // Deepest first, so that a folder is empty by the time it goes.
    for (const path of [...storedPaths].sort().reverse()) {
      if (!wanted.has(path)) IDBFS.removeLocalEntry(path, (error) => { if (error) throw error; });
    }
    for (const [path, entry] of [...wanted].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
      const contents = entry.contents === null ? undefined
                                               : Uint8Array.from(entry.contents, (c) => c.charCodeAt(0));
      IDBFS.storeLocalEntry(path, {mode: entry.mode, timestamp: entry.timestamp, contents},
                            (error) => { if (error) throw error; });
    }
    lastEntries = JSON.stringify(driveEntries());
    return writeDrive(opened);
  }

  function mountDrive() {
    FS.mkdir(kDriveRoot);
    let settled = false;
    const settle = (error) => {
      if (settled) return;
      settled = true;
      if (error) {
        try { FS.unmount(kDriveRoot); } catch (e) { /* never mounted */ }
        forgetDatabase();
        releaseDrive();
        storage = 'memory';
      } else {
        storage = 'indexeddb';
      }
      removeRunDependency('snirkel-drive');
    };
    addRunDependency('snirkel-drive');
    try {
      FS.mount(IDBFS, {}, kDriveRoot);
      claimDrive().then((mine) => {
        if (!mine) {
          driveTaken = true;
          throw new Error('another page has drive C:');
        }
        return openDatabase();
      }).then((opened) => storedSequence(opened).then((stored) => new Promise((resolve, reject) => {
        FS.syncfs(true, (error) => {
          if (error) return reject(error);
          try { resolve(takeNewer(opened, stored)); } catch (e) { reject(e); }
        });
      }))).then(() => settle(), settle);
      setTimeout(() => settle(new Error('the page storage did not answer')), kStorageWaitMillis);
    } catch (e) {
      settle(e);
    }
  }

  // The paths of the drive as last written, or as read at the load.
  let storedPaths = new Set();

  function drivePaths() {
    let paths = [];
    IDBFS.getLocalSet({mountpoint: kDriveRoot}, (error, local) => {
      if (error) throw error;
      paths = Object.keys(local.entries);
    });
    return paths;
  }

  // The whole drive (a few small files) in one transaction, made and committed at once:
  // nothing of it waits on a callback of the page's, so a page frozen right after (hidden,
  // or kept in the back/forward cache on leaving) holds no write open that other pages'
  // reads would wait behind. Each file is put whole and only files gone are deleted: an
  // engine that lets others read what a frozen page's write has done so far shows them
  // every file, of one write or the other.
  function writeDrive(opened) {
    const transaction = opened.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
    const paths = drivePaths();
    for (const path of paths) {
      IDBFS.loadLocalEntry(path, (error, entry) => {
        if (error) throw error;
        store.put(Object.assign({}, entry, {sequence}), path);
      });
    }
    const now = new Set(paths);
    for (const path of storedPaths) {
      if (!now.has(path)) store.delete(path);
    }
    storedPaths = now;
    if (transaction.commit) transaction.commit();
    return new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onabort = () => reject(transaction.error ?? new Error('the write was cut off'));
    });
  }

  // The checkpoint's last write waits in the module's memory until the drive is stored or
  // read.
  function flushDrive() {
    if (!runtimeInitialized) return;
    const failed = UTF8ToString(Module._snirkel_flush_drive());
    if (failed) console.error('snirkel: ' + failed);
  }

  // Writes drive C: to IndexedDB as it is now; the promise settles once it is stored.
  function syncDrive() {
    if (storage !== 'indexeddb') return Promise.resolve();
    flushDrive();
    // Back from away and asking for the drive again: written once it is had.
    if (!claimed) return Promise.resolve();
    if (!stillOurs()) {
      loseDrive();
      return Promise.resolve();
    }
    const entries = driveEntries();
    const text = JSON.stringify(entries);
    if (text === lastEntries) return Promise.resolve();
    lastEntries = text;
    ++sequence;
    keepJournal(entries);
    const written = database ? writeDrive(database) : openDatabase().then(writeDrive);
    return written.catch((error) => {
      console.error('snirkel: cannot keep drive C: in the page storage:', String(error));
    });
  }

  // Leaving, or frozen: the drive stored, and the connection closed once that is done
  // unless the page is back by then, so that nothing of this page stands in another's way
  // (a new version of the database) while it cannot answer.
  let away = false;

  // A page that goes (not one only frozen) lets go of the drive too, for the page that
  // takes its place.
  function leave(going) {
    if (storage !== 'indexeddb') return;
    away = true;
    // Closed at an earlier leave with nothing run since: stored then, and not written again.
    syncDrive().then(() => { if (away) forgetDatabase(); });
    if (going) releaseDrive();
  }

  // Back from the back/forward cache or from being frozen: the drive goes on where it was,
  // unless another page has had it meanwhile.
  function comeBack() {
    away = false;
    if (storage !== 'indexeddb') return;
    const claim = claimed ? Promise.resolve(true) : claimDrive().catch(() => false);
    claim.then((mine) => {
      if (!mine || !stillOurs()) loseDrive();
      else if (!away) openDatabase().catch(() => { /* the next write tells */ });
    });
  }

  function syncIfPlayed() {
    syncTimer = null;
    const passes = Module._snirkel_passes();
    if (passes === syncedPasses) return;
    syncedPasses = passes;
    syncDrive();
  }

  // Armed when the machine ran, so that a game waiting on a key sets no timer.
  function syncSoon() {
    if (syncTimer === null && storage === 'indexeddb') {
      syncTimer = setTimeout(syncIfPlayed, kSyncEveryMillis);
    }
  }

  // --- the picture ---

  // Whole device pixels per picture pixel when the window has room for one at least, else
  // the largest fraction that fits; the picture and the lines under it centred, all whole.
  function fitPicture() {
    const ratio = window.devicePixelRatio || 1;
    const width = document.documentElement.clientWidth;
    const height = document.documentElement.clientHeight - footer.offsetHeight;
    const room = Math.max(0, height - lines.offsetHeight);
    // The small allowance keeps a scale that fits exactly from rounding down a whole step.
    const most = Math.min(width * ratio / kPictureWidth, room * ratio / kPictureHeight) + 1e-9;
    const scale = most >= 1 ? Math.floor(most) : most;
    const deviceWidth = Math.floor(kPictureWidth * scale);
    const deviceHeight = Math.floor(kPictureHeight * scale);
    const left = Math.floor((width * ratio - deviceWidth) / 2) / ratio;
    const spare = height * ratio - deviceHeight - lines.offsetHeight * ratio;
    const top = Math.max(0, Math.floor(spare / 2)) / ratio;
    const across = deviceWidth / ratio / kPictureWidth;
    const down = deviceHeight / ratio / kPictureHeight;
    canvas.style.transform = `translate(${left}px, ${top}px) scale(${across}, ${down})`;
    Object.assign(startButton.style, {
      left: left + 'px', top: top + 'px',
      width: deviceWidth / ratio + 'px', height: deviceHeight / ratio + 'px',
    });
    lines.style.top = top + deviceHeight / ratio + 'px';
  }

  function putPicture(address, x, y, width, height) {
    // The view over the module's memory is made again only if the memory was replaced.
    if (!picture || picture.data.buffer !== HEAPU8.buffer) {
      picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, address, 640 * 480 * 4), 640);
    }
    context.putImageData(picture, 0, 0, x, y, width, height);
    // The first picture the game drew, which is the title.
    if (firstPictureMillis === null) {
      firstPictureMillis = performance.now();
    }
  }

  // --- the tone ---

  // The context runs while a level is in play, as the game tells: a tone may come at any
  // step then, and a context woken for it starts late (up to two seconds in some browsers,
  // and the first wake-up can stall the audio clock). It sleeps on the title, the menus, the
  // end screens and a hidden page. Nothing waits on it: one that never starts leaves the
  // game playing silent.
  function keepSound() {
    if (!audio) return;
    const wanted = state === 'running' && !document.hidden && Module._snirkel_in_play();
    if (wanted === soundWanted) return;
    soundWanted = wanted;
    if (wanted) {
      wakeSound();
    } else if (document.hidden) {
      clearTimeout(audioRest);
      sleepSound();
    } else if (!tone) {
      restAudioSoon();
    }
  }

  function wakeSound() {
    clearTimeout(audioRest);
    audioRest = null;
    if (audio.state === 'running') return;
    if (soundStartTimer === null && !notices.sound) {
      ranSinceAsked = false;
      soundStartTimer = setTimeout(() => {
        soundStartTimer = null;
        if (!ranSinceAsked) tell('sound', 'No sound (the browser\'s audio does not start); playing silent.');
      }, kSoundStartMillis);
    }
    if (!resuming) {
      resuming = true;
      audio.resume().then(() => { resuming = false; }, () => { resuming = false; });
    }
  }

  function onSoundState() {
    if (audio.state !== 'running') return;
    ranSinceAsked = true;
    clearTimeout(soundStartTimer);
    soundStartTimer = null;
    tell('sound', '');
  }

  function restAudioSoon() {
    clearTimeout(audioRest);
    audioRest = setTimeout(() => { if (!tone && !soundWanted) sleepSound(); }, kAudioRestMillis);
  }

  // A context that cannot sleep (closed by the browser) stays as it is; that is no fault.
  function sleepSound() {
    audio.suspend().catch(() => {});
  }

  function stopTune() {
    if (!tone) return;
    const now = audio.currentTime;
    tone.gain.gain.cancelScheduledValues(now);
    tone.gain.gain.setValueAtTime(tone.gain.gain.value, now);
    tone.gain.gain.linearRampToValueAtTime(0, now + kRampSeconds);
    tone.oscillator.stop(now + kRampSeconds);
    tone = null;
    if (!soundWanted) restAudioSoon();
  }

  // The square wave's tables are built at the first oscillator of that type, which takes
  // long enough in some engines to start the first tone late: built with the context.
  function prepareTone() {
    audio.createOscillator().type = 'square';
  }

  // segments: frequency (0 for silence) and seconds, in turn.
  function startTune(segments) {
    if (!audio) return;
    stopTune();
    wakeSound();
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    gain.gain.value = 0;
    oscillator.connect(gain).connect(audio.destination);
    const start = audio.currentTime;
    let at = start;
    for (let i = 0; i + 1 < segments.length; i += 2) {
      const frequency = segments[i];
      const seconds = segments[i + 1];
      if (frequency > 0 && seconds > 2 * kRampSeconds) {
        oscillator.frequency.setValueAtTime(frequency, at);
        gain.gain.setValueAtTime(0, at);
        gain.gain.linearRampToValueAtTime(kPeak, at + kRampSeconds);
        gain.gain.setValueAtTime(kPeak, at + seconds - kRampSeconds);
        gain.gain.linearRampToValueAtTime(0, at + seconds);
      }
      at += seconds;
    }
    oscillator.start(start);
    oscillator.stop(at + kRampSeconds);
    const playing = {oscillator, gain};
    oscillator.onended = () => {
      if (tone !== playing) return;
      tone = null;
      if (!soundWanted) restAudioSoon();
    };
    tone = playing;
  }

  // --- the machine ---

  function cancelWake() {
    clearTimeout(wakeTimer);
    wakeTimer = null;
  }

  // What the module said after running: wake it then, only after input, or it has ended.
  function follow(wake) {
    cancelWake();
    if (wake === kEnded) {
      state = 'ended';
      keepSound();
      stopTune();
      endedLine.textContent = 'Game ended - tap or press any key to play again';
      showReplayControls();
      syncDrive();
      lookForPads();
      return false;
    }
    syncSoon();
    keepSound();
    // A hidden page stops the machine; it goes on where it stood when shown again.
    if (document.hidden) return true;
    let at = wake === kOnlyOnInput ? Infinity : wake;
    // The browser tells of a pad's buttons only when asked: with one there, the machine
    // wakes every frame to read it.
    if (SnirkelPads.any()) at = Math.min(at, performance.now() + kPadMillis);
    if (at !== Infinity) {
      // Whole milliseconds, rounded up: a timer that fired early would only be set again.
      wakeTimer = setTimeout(wakeUp, Math.max(0, Math.ceil(at - performance.now())));
    }
    return true;
  }

  function wakeUp() {
    wakeTimer = null;
    if (state !== 'running') return;
    // Asking the browser for pads would set it reading them: only once one is known.
    if (SnirkelPads.any()) readPads();
    follow(Module._snirkel_run());
  }

  // What the pads typed goes in at the pass real time has reached.
  function readPads() {
    const had = SnirkelPads.any();
    SnirkelPads.poll((index, pressed, x, y) => Module._snirkel_pad(index, pressed, x, y),
                     (index) => Module._snirkel_pad_gone(index));
    if (SnirkelPads.any() !== had) lookForPads();
  }

  // A pad the browser shows for the first time, or again.
  function onPadConnected() {
    if (state === 'running' && !document.hidden) atNow(readPads);
  }

  function listenForPads(on) {
    if (on === padListening) return;
    padListening = on;
    if (on) window.addEventListener('gamepadconnected', onPadConnected);
    else window.removeEventListener('gamepadconnected', onPadConnected);
  }

  // While the game runs in sight: all the time with a pad there, else in glimpses. Taking
  // the last listener away is what stops the browser's reading.
  function lookForPads() {
    clearTimeout(padLookTimer);
    padLookTimer = null;
    const looking = state === 'running' && !document.hidden;
    listenForPads(looking);
    if (!looking || SnirkelPads.any()) return;
    const glimpse = padGlimpseMillis;
    padGlimpseMillis = kPadGlimpseMillis;
    padLookTimer = setTimeout(() => {
      padLookTimer = null;
      // A pad the browser showed before, while the page did not listen, is told of no more.
      readPads();
      if (SnirkelPads.any()) {
        follow(Module._snirkel_run());
        return;
      }
      listenForPads(false);
      padLookTimer = setTimeout(lookForPads, kPadLookEveryMillis - glimpse);
    }, glimpse);
  }

  function run() {
    endedLine.textContent = '';
    replayLink.hidden = false;
    state = 'running';
    showReplayControls();
    padGlimpseMillis = kPadFirstGlimpseMillis;
    lookForPads();
    follow(Module._snirkel_start());
  }

  function start() {
    if (state !== 'ready') return;
    startedMillis = performance.now();
    startButton.hidden = true;
    canvas.focus();
    run();
    // Made inside the click or key press, so that the browser lets it sound; it sleeps
    // until a level is in play.
    try {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      audio = new AudioContextClass();
      audio.addEventListener('statechange', onSoundState);
      prepareTone();
      wakeSound();
      restAudioSoon();
    } catch (e) {
      audio = null;
      tell('sound', 'No sound (the browser has no Web Audio); playing silent.');
    }
  }

  // Keys that the page must not act on as well (scrolling, leaving the page by Backspace):
  // those without a browser chord and not a function key.
  function plain(event) {
    return !event.ctrlKey && !event.altKey && !event.metaKey && !/^F\d+$/.test(event.key);
  }

  function isModifierOnly(key) {
    return ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock', 'ScrollLock',
            'Fn', 'OS', 'Dead', 'Unidentified'].includes(key);
  }

  function onKeyDown(event) {
    if (event.isComposing) return;
    if (state === 'watching') return watchKey(event);
    if (state === 'ready' || state === 'ended') {
      if (isModifierOnly(event.key) || !plain(event)) return;
      event.preventDefault();
      if (event.repeat) return;  // the key that ended the game, still held
      if (state === 'ready') start(); else run();
      return;
    }
    const taken = giveKey(event.key, event);
    if (taken && plain(event)) event.preventDefault();
  }

  // Input comes at the pass that real time has reached; the machine runs it at once.
  function atNow(give) {
    if (state !== 'running') return false;
    const given = give();
    follow(Module._snirkel_run());
    return given;
  }

  // True when the game got a key.
  function giveKey(key, {ctrlKey = false, altKey = false, metaKey = false} = {}) {
    return atNow(() => ccall('snirkel_key', 'number', ['string', 'number', 'number', 'number'],
                             [key, ctrlKey, altKey, metaKey]) !== 0);
  }

  // A touch begun at the start control or after the end starts a run as it lifts, whatever
  // it did; one begun in play is the game's. One still down as the game ends does nothing.
  let touchBeganIn = null;

  function watchTouch() {
    SnirkelTouch.watch(document.body, canvas, kPictureWidth, kPictureHeight, {
      down: () => { touchBeganIn = state; },
      swipe: (key) => { if (touchBeganIn === 'running') giveKey(key); },
      tap: (x, y) => {
        if (touchBeganIn === 'running') atNow(() => Module._snirkel_tap(x, y));
      },
      up: () => {
        if (touchBeganIn === 'ready') start();
        else if (touchBeganIn === 'ended' && state === 'ended') run();
      },
    });
  }

  // The replay of the game going on, or of the last one, as a file named by its date and time
  // as the desktop names its replays.
  function downloadReplay(event) {
    event.preventDefault();
    const text = UTF8ToString(Module._snirkel_input_record());
    const two = (n) => String(n).padStart(2, '0');
    const now = new Date();
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-` +
                    `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}.replay`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  function onVisibilityChange() {
    lookForPads();
    if (state === 'watching') return watchShown();
    if (state !== 'running') {
      if (document.hidden) syncDrive();
      return;
    }
    if (document.hidden) {
      Module._snirkel_pause();
      cancelWake();
      keepSound();
      syncDrive();
      return;
    }
    Module._snirkel_resume();
    follow(Module._snirkel_run());
  }

  function ready() {
    if (state === 'failed') return;
    state = 'ready';
    tell('storage', storage === 'indexeddb' ? '' : driveTaken ? kTakenNotice : kRefusedNotice);
    startButton.hidden = false;
    startButton.focus();
    readyMillis = performance.now();
    showReplayControls();
    openSharedLink();
  }

  function fail(line) {
    state = 'failed';
    startButton.hidden = true;
    say('Snirkel cannot start: ' + line);
    console.error('snirkel: ' + line);
  }

  function reportError(line) { console.error('snirkel: ' + line); }

  // A window moved to a screen of another pixel density fires no resize.
  function watchPixelRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener('change', () => {
      fitPicture();
      watchPixelRatio();
    }, {once: true});
  }

  fitPicture();
  watchPixelRatio();
  window.addEventListener('resize', fitPicture);
  // A line that wraps, a notice or a link that appears takes room from the picture.
  const refit = new ResizeObserver(fitPicture);
  refit.observe(lines);
  refit.observe(footer);
  window.addEventListener('keydown', onKeyDown);
  watchTouch();
  document.addEventListener('visibilitychange', onVisibilityChange);
  window.addEventListener('pagehide', () => leave(true));
  window.addEventListener('pageshow', (event) => { if (event.persisted) comeBack(); });
  document.addEventListener('freeze', () => leave(false));
  document.addEventListener('resume', comeBack);
  startButton.addEventListener('click', start);
  replayLink.addEventListener('click', downloadReplay);
  // A touch on the link is the link's, not a tap on the game.
  for (const type of ['touchstart', 'touchmove', 'touchend']) {
    replayLink.addEventListener(type, (event) => event.stopPropagation());
  }

  Module.preRun = [mountDrive];
  Module.postRun = [ready];
  Module.onAbort = (what) => fail('the program stopped (' + what + ')');

  // For the tests and for anyone curious, from the browser's console.
  window.snirkel = {
    passes: () => Module._snirkel_passes(),
    inputRecord: () => UTF8ToString(Module._snirkel_input_record()),
    checkpointPath: () => UTF8ToString(Module._snirkel_checkpoint_path()),
    routine: () => UTF8ToString(Module._snirkel_routine()),
    storage: () => storage,
    sound: () => (audio ? audio.state : 'none'),
    state: () => state,
    readyMillis: () => readyMillis,
    startedMillis: () => startedMillis,
    firstPictureMillis: () => firstPictureMillis,
    readDrive: (path) => {
      flushDrive();
      return FS.readFile(path);
    },
    // The module holds the checkpoint open while the drive is its alone; a script with the
    // file system could change it behind the module's back.
    get fs() {
      if (Module._snirkel_share_drive) Module._snirkel_share_drive();
      return FS;
    },
    sync: syncDrive,
  };


  // --- replays watched, and games as links ---

  // Where a replay file the player gave waits for the module to read it, by its own name.
  const kOpenedFolder = '/opened';
  const stopButton = document.getElementById('stop');
  const openControl = document.getElementById('open-replay');
  const fileControl = document.getElementById('replay-file');
  const watchLastControl = document.getElementById('watch-last');
  const shareControl = document.getElementById('share-last');
  const sharedLink = document.getElementById('shared');
  // What the page came back to once the replay ends: a page not yet started stays so, with
  // its sound not yet made.
  let stateBeforeWatching = null;
  // Replays opened one after the other: only the last one asked for plays.
  let openings = 0;

  function showReplayControls() {
    const usable = state !== 'loading' && state !== 'failed';
    openControl.hidden = !usable;
    const lastGame = state === 'ended' && Module._snirkel_input_record() !== 0 &&
                     HEAPU8[Module._snirkel_input_record()] !== 0;
    watchLastControl.hidden = !lastGame;
    shareControl.hidden = !lastGame;
    stopButton.hidden = state !== 'watching';
  }

  // The bytes put where the module can read them, for `use(address, size)`.
  function withBytes(bytes, use) {
    const address = _malloc(Math.max(1, bytes.length));
    try {
      HEAPU8.set(bytes, address);
      return use(address, bytes.length);
    } finally {
      _free(address);
    }
  }

  function handedBytes() {
    const address = Module._snirkel_handed();
    return HEAPU8.slice(address, address + Module._snirkel_handed_size());
  }

  const moduleLine = () => UTF8ToString(Module._snirkel_watch_line());

  // What the module said of a replay asked for: it plays now, or the line says why not.
  function beginWatching(started) {
    if (!started) {
      endedLine.textContent = moduleLine();
      return false;
    }
    // A game that was going has been ended by the module, as a closed window ends it.
    if (state === 'running') {
      stopTune();
      syncDrive();
      stateBeforeWatching = 'ended';
    } else if (state !== 'watching') {
      stateBeforeWatching = state;
    }
    state = 'watching';
    startButton.hidden = true;
    endedLine.textContent = '';
    sharedLink.hidden = true;
    showReplayControls();
    lookForPads();
    followWatch(Module._snirkel_watch_run());
    return true;
  }

  function followWatch(wake) {
    cancelWake();
    if (wake === kEnded) {
      endWatching();
      return;
    }
    if (document.hidden || wake === kOnlyOnInput) return;
    wakeTimer = setTimeout(watchWakeUp, Math.max(0, Math.ceil(wake - performance.now())));
  }

  function watchWakeUp() {
    wakeTimer = null;
    if (state === 'watching') followWatch(Module._snirkel_watch_run());
  }

  function endWatching() {
    stopTune();
    state = stateBeforeWatching === 'ready' ? 'ready' : 'ended';
    const line = moduleLine();
    endedLine.textContent = Module._snirkel_watch_mismatch()
                                ? line
                                : `Replay: ${line} - tap or press any key to play`;
    showReplayControls();
  }

  function watchKey(event) {
    if (!plain(event)) return;
    event.preventDefault();
    ccall('snirkel_watch_key', null, ['string'], [event.key]);
    followWatch(Module._snirkel_watch_run());
  }

  function stopWatching() {
    if (state !== 'watching') return;
    Module._snirkel_watch_stop();
    followWatch(Module._snirkel_watch_run());
  }

  function watchShown() {
    Module._snirkel_watch_pause(document.hidden);
    if (document.hidden) cancelWake();
    else followWatch(Module._snirkel_watch_run());
  }

  // A file the player picked or dropped: read no further than one byte past what a replay
  // may hold, so that the module tells of one too large in its own words.
  async function openReplayFile(file) {
    if (!file || state === 'loading' || state === 'failed') return;
    const opening = ++openings;
    let bytes;
    try {
      bytes = new Uint8Array(await file.slice(0, Module._snirkel_max_replay_bytes() + 1).arrayBuffer());
    } catch (error) {
      endedLine.textContent = `${file.name}: cannot be read (${error.message})`;
      return;
    }
    if (opening !== openings) return;
    // Only ever a name in that folder, whatever a File made by a script calls itself.
    const base = (file.name || '').replaceAll('/', '_');
    const name = base && base !== '.' && base !== '..' ? base : 'replay';
    try { FS.mkdir(kOpenedFolder); } catch (e) { /* there already */ }
    const path = `${kOpenedFolder}/${name}`;
    FS.writeFile(path, bytes);
    try {
      beginWatching(ccall('snirkel_watch_file', 'number', ['string', 'string'], [kOpenedFolder, name]) !== 0);
    } finally {
      FS.unlink(path);
    }
  }

  // deflate-raw by the browser where it has it; else the same format in stored blocks,
  // longer but read by every reader of the format.
  async function deflateRaw(bytes) {
    if (typeof CompressionStream === 'function') {
      try {
        const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
        return new Uint8Array(await new Response(stream).arrayBuffer());
      } catch (e) {
        // "deflate-raw" not known to this browser
      }
    }
    const kBlock = 65535;
    const blocks = Math.max(1, Math.ceil(bytes.length / kBlock));
    const out = new Uint8Array(bytes.length + blocks * 5);
    let at = 0;
    for (let i = 0; i < blocks; ++i) {
      const block = bytes.subarray(i * kBlock, (i + 1) * kBlock);
      out.set([i + 1 === blocks ? 1 : 0, block.length & 255, block.length >> 8,
               ~block.length & 255, (~block.length >> 8) & 255], at);
      out.set(block, at + 5);
      at += 5 + block.length;
    }
    return out;
  }

  // The bytes a deflate-raw stream unpacks to; null when it ends early, is changed, or
  // holds more than `most`: the module says which.
  async function inflateRaw(packed, most) {
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
    const reader = stream.getReader();
    const chunks = [];
    let size = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        if (size > most) {
          reader.cancel().catch(() => {});
          Module._snirkel_link_refused(true);
          return null;
        }
        chunks.push(value);
      }
    } catch (e) {
      Module._snirkel_link_refused(false);
      return null;
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  // The link in the address, as a link to this page opens it (or one pasted into it).
  async function openSharedLink() {
    if (!location.hash.startsWith('#replay=') || state === 'loading' || state === 'failed') return;
    const opening = ++openings;
    if (!ccall('snirkel_link_packed', 'number', ['string'], [location.hash])) {
      endedLine.textContent = moduleLine();
      return;
    }
    if (typeof DecompressionStream !== 'function') {
      endedLine.textContent = 'This browser cannot unpack a replay link (it has no DecompressionStream).';
      return;
    }
    const text = await inflateRaw(handedBytes(), Module._snirkel_max_replay_bytes());
    if (opening !== openings) return;
    if (!text) {
      endedLine.textContent = moduleLine();
      return;
    }
    beginWatching(withBytes(text, (address, size) => Module._snirkel_watch_link(address, size)) !== 0);
  }

  // The fragment of a link that holds the replay file's bytes.
  async function linkFragment(bytes) {
    const packed = await deflateRaw(bytes);
    return withBytes(packed, (at, size) => UTF8ToString(Module._snirkel_link_make(at, size)));
  }

  // The link to this page that holds the last game, shown and copied.
  async function shareLastGame(event) {
    event.preventDefault();
    const address = Module._snirkel_input_record();
    const record = HEAPU8.slice(address, address + lengthBytesUTF8(UTF8ToString(address)));
    const link = location.href.split('#')[0] + await linkFragment(record);
    sharedLink.href = link;
    sharedLink.textContent = `the link (${(link.length / 1024).toFixed(1)} KB)`;
    sharedLink.hidden = false;
    try {
      await navigator.clipboard.writeText(link);
      sharedLink.textContent += ', copied';
    } catch (e) {
      // No clipboard for the page: the link is there to copy by hand.
    }
  }

  function watchLastGame(event) {
    event.preventDefault();
    if (state === 'ended') beginWatching(Module._snirkel_watch_last() !== 0);
  }

  function watchForReplays() {
    openControl.addEventListener('click', (event) => {
      event.preventDefault();
      fileControl.click();
    });
    fileControl.addEventListener('change', () => {
      const file = fileControl.files[0];
      fileControl.value = '';
      openReplayFile(file);
    });
    watchLastControl.addEventListener('click', watchLastGame);
    shareControl.addEventListener('click', shareLastGame);
    stopButton.addEventListener('click', stopWatching);
    // A touch on a control is the control's, not a tap on the game.
    for (const control of [openControl, watchLastControl, shareControl, sharedLink, stopButton]) {
      for (const type of ['touchstart', 'touchmove', 'touchend']) {
        control.addEventListener(type, (event) => event.stopPropagation());
      }
    }
    const carriesFiles = (event) => Boolean(event.dataTransfer) && [...event.dataTransfer.types].includes('Files');
    document.addEventListener('dragover', (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      document.body.classList.add('dropping');
    });
    document.addEventListener('dragleave', (event) => {
      if (!event.relatedTarget) document.body.classList.remove('dropping');
    });
    document.addEventListener('drop', (event) => {
      document.body.classList.remove('dropping');
      if (!carriesFiles(event)) return;
      event.preventDefault();
      openReplayFile(event.dataTransfer.files[0]);
    });
    window.addEventListener('hashchange', openSharedLink);
  }

  // The fast playback the tests compare hosts by, as the desktop's `--replay FILE --headless`:
  // the result line (stdout's), the error lines (stderr's), the exit code, the checkpoint's
  // bytes (null if none was written) and the last screen as 640x480 RGB, bytes in base64.
  function playFast(name, bytes) {
    const toBase64 = (array) => {
      let binary = '';
      for (let i = 0; i < array.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, array.subarray(i, i + 0x8000));
      }
      return btoa(binary);
    };
    try { FS.mkdir(kOpenedFolder); } catch (e) { /* there already */ }
    const path = `${kOpenedFolder}/${name}`;
    FS.writeFile(path, bytes);
    try {
      ccall('snirkel_play_fast', null, ['string', 'string'], [kOpenedFolder, name]);
    } finally {
      FS.unlink(path);
    }
    const checkpoint = Module._snirkel_fast_checkpoint();
    const picture = Module._snirkel_fast_picture();
    return {
      line: UTF8ToString(Module._snirkel_fast_line()),
      errors: UTF8ToString(Module._snirkel_fast_errors()),
      exitCode: Module._snirkel_fast_exit_code(),
      checkpoint: checkpoint
                      ? toBase64(HEAPU8.subarray(checkpoint, checkpoint + Module._snirkel_fast_checkpoint_size()))
                      : null,
      picture: toBase64(HEAPU8.subarray(picture, picture + kPictureWidth * kPictureHeight * 3)),
    };
  }

  Object.assign(window.snirkel, {
    watchLine: () => endedLine.textContent,
    sharedLink: () => (sharedLink.hidden ? null : sharedLink.href),
    openReplayFile,
    linkFragment,
    playFast,
  });
  watchForReplays();

  return {startTune, stopTune, putPicture, reportError, fail};
})();
