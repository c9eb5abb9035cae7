;Object.defineProperty(window, '__RAW_function_name__', {
  value: (eventData, ids) => {
    const listeners = window['__RAW_listeners_object_name__'];
    const forEvent = (listeners && listeners[eventData.event]) || Object.create(null);
    for (const id of ids) {
      const listener = forEvent[id];
      if (listener) {
        eventData.id = id;
        window.__VEYRA_INTERNALS__.runCallback(listener.handlerId, eventData);
      }
    }
  },
});
