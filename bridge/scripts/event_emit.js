(function () {
  const fn = window['__RAW_function_name__'];
  fn && fn({event: '__RAW_event__', payload: __RAW_payload__}, [__RAW_listener_ids__])
})()
