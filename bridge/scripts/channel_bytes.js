new Uint8Array(__RAW_byte_array__).buffer
