kalvo_add_test(test_global_settings CORE features/test_global_settings.cpp support/temporary_home.h)
kalvo_add_test(test_record_stores CORE features/test_record_stores.cpp support/store_fixture.h
  support/temporary_home.h support/fake_lan_client.h)
kalvo_add_test(test_initialize_stores CORE features/test_initialize_stores.cpp support/temporary_home.h
  support/fake_lan_client.h)
