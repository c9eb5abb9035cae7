(function () {
  if (window['__RAW_listeners_object_name__'] === undefined) {
    Object.defineProperty(window, '__RAW_listeners_object_name__', { value: Object.create(null) });
  }
  const listeners = window['__RAW_listeners_object_name__'];
  if (listeners['__RAW_event__'] === undefined) {
    Object.defineProperty(listeners, '__RAW_event__', { value: Object.create(null) });
  }
  Object.defineProperty(listeners['__RAW_event__'], __RAW_event_id__, {
    value: { target: __RAW_target__, handlerId: __RAW_handler_id__ }, configurable: true
  });
})()
