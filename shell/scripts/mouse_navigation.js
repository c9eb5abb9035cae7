(function () {
  const x = __RAW_x__;
  const y = __RAW_y__;
  const target = document.elementFromPoint(x, y) || document.documentElement;
  const event = new MouseEvent(__RAW_type__, {
    view: window,
    button: __RAW_button__,
    buttons: __RAW_buttons__,
    clientX: x,
    clientY: y,
    screenX: window.screenX + x,
    screenY: window.screenY + y,
    detail: __RAW_detail__,
    ctrlKey: __RAW_ctrl__,
    metaKey: __RAW_meta__,
    shiftKey: __RAW_shift__,
    altKey: __RAW_alt__,
    bubbles: true,
    cancelable: true,
    composed: true,
  });
  for (const name of ['x', 'layerX', 'pageX']) Object.defineProperty(event, name, { value: x });
  for (const name of ['y', 'layerY', 'pageY']) Object.defineProperty(event, name, { value: y });
  event.cancelBubble = false;
  const proceed = target.dispatchEvent(event);
  if (__RAW_release__ && proceed) {
    if (__RAW_button__ === 3) history.back();
    else if (__RAW_button__ === 4) history.forward();
  }
})();
