window.__VEYRA_INTERNALS__.invoke('__RAW_fetch_command__', null, {
  headers: { '__RAW_id_header__': '__RAW_data_id__' }
}).then((response) => __RAW_callback_script__).catch(console.error)
