;(function () {
  const osName = __TEMPLATE_os_name__;
  const MIN_ZOOM_LEVEL = 0.2;
  const MAX_ZOOM_LEVEL = 10;
  const ZOOM_STEP = 0.2;
  let zoomLevel = 1;

  // Plain floating-point steps, clamped: no rounding, so the levels sent are
  // exactly what repeated additions give.
  function setZoomLevel(level) {
    zoomLevel = Math.min(Math.max(level, MIN_ZOOM_LEVEL), MAX_ZOOM_LEVEL);
    window.__VEYRA_INTERNALS__.invoke('plugin:webview|set_webview_zoom', { value: zoomLevel });
  }

  window.addEventListener('keydown', (event) => {
    const held = osName === 'macos' ? event.metaKey : event.ctrlKey;
    if (!held) {
      return;
    }
    if (event.key === '-') {
      setZoomLevel(zoomLevel - ZOOM_STEP);
    } else if (event.key === '=' || event.key === '+') {
      setZoomLevel(zoomLevel + ZOOM_STEP);
    } else if (event.key === '0') {
      setZoomLevel(1);
    }
  });

  window.addEventListener(
    'mousewheel',
    (event) => {
      if (!event.ctrlKey) {
        return;
      }
      event.preventDefault();
      setZoomLevel(event.deltaY < 0 ? zoomLevel + ZOOM_STEP : zoomLevel - ZOOM_STEP);
    },
    { passive: false }
  );
})();
