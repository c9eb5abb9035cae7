{ message: __RAW_value__, index: __RAW_index__ }
