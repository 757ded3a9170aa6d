kalvo_add_test(test_database_schema CORE database/test_database_schema.cpp database/raw_sqlite.h)
target_link_libraries(test_database_schema PRIVATE SQLite::SQLite3)

kalvo_add_test(test_database_worker CORE database/test_database_worker.cpp database/raw_sqlite.h)
target_link_libraries(test_database_worker PRIVATE SQLite::SQLite3)
