kalvo_add_test(test_model_records CORE features/test_model_records.cpp)
kalvo_add_test(test_records CORE features/test_records.cpp support/fake_record_context.h support/record_reading.h)
kalvo_add_test(test_record_rows CORE features/test_record_rows.cpp)
