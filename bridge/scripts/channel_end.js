{ end: true, index: __RAW_index__ }
