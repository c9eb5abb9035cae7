{
  const listeners = window['__RAW_listeners_object_name__'];
  const forEvent = listeners && listeners[__RAW_event_parameter__];
  const listener = forEvent && forEvent[__RAW_event_id_parameter__];
  if (listener) {
    window.__VEYRA_INTERNALS__.unregisterCallback(listener.handlerId);
  }
}
