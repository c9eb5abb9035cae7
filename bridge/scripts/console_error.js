console.error(__RAW_message__)
