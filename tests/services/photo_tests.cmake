kalvo_add_test(test_photo_storage CORE services/test_photo_storage.cpp support/photo_fixtures.h)
