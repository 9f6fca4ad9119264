// Fingers on the page: a swipe steers by its main direction, a short touch is a tap at a
// place on the picture. What a tap means is for the game to say; this only tells where.
'use strict';

var SnirkelTouch = (() => {
  // CSS pixels a finger travels before it steers; less than that, lifted, is a tap.
  const kSwipePixels = 24;

  function wayOf(dx, dy) {
    if (Math.abs(dx) > Math.abs(dy)) return dx > 0 ? 'ArrowRight' : 'ArrowLeft';
    return dy > 0 ? 'ArrowDown' : 'ArrowUp';
  }

  // Watches the first finger down on `surface`; `picture` is the element that shows the
  // screen of `width` x `height` pixels. down() comes with every new finger, swipe(key) once
  // per change of direction while it moves, tap(x, y) in screen pixels when it lifts unmoved,
  // and up() when it lifts, inside the lift's event (which lets a page start its sound).
  function watch(surface, picture, width, height, { down, swipe, tap, up }) {
    let finger = null;
    const mine = (event) => finger && [...event.changedTouches].find((t) => t.identifier === finger.id);
    // Taken, so that the browser neither zooms, scrolls, selects nor makes mouse events.
    const options = { passive: false };

    surface.addEventListener('touchstart', (event) => {
      event.preventDefault();
      // One finger steers; others are ignored while it is down.
      if (finger && [...event.touches].some((t) => t.identifier === finger.id)) return;
      const touch = event.changedTouches[0];
      finger = { id: touch.identifier, x: touch.clientX, y: touch.clientY, way: null, moved: false };
      down();
    }, options);

    surface.addEventListener('touchmove', (event) => {
      event.preventDefault();
      const touch = mine(event);
      if (!touch) return;
      const dx = touch.clientX - finger.x;
      const dy = touch.clientY - finger.y;
      if (Math.max(Math.abs(dx), Math.abs(dy)) < kSwipePixels) return;
      // From here on each further stretch of the way is measured afresh, so one touch can
      // turn several times; going on the same way turns nothing.
      Object.assign(finger, { x: touch.clientX, y: touch.clientY, moved: true });
      const way = wayOf(dx, dy);
      if (way === finger.way) return;
      finger.way = way;
      swipe(way);
    }, options);

    surface.addEventListener('touchend', (event) => {
      event.preventDefault();
      const touch = mine(event);
      if (!touch) return;
      const moved = finger.moved;
      finger = null;
      if (!moved) {
        const box = picture.getBoundingClientRect();
        tap(Math.floor((touch.clientX - box.left) * width / box.width),
            Math.floor((touch.clientY - box.top) * height / box.height));
      }
      up();
    }, options);

    surface.addEventListener('touchcancel', (event) => {
      if (mine(event)) finger = null;
    });

    // A long press opens no menu over the picture.
    surface.addEventListener('contextmenu', (event) => {
      if (event.pointerType === 'touch' || event.pointerType === 'pen') event.preventDefault();
    });
  }

  return { watch };
})();
