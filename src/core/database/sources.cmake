list(APPEND KALVO_CORE_SOURCES
  core/database/db_types.h
  core/database/database_error.cpp core/database/database_error.h
  core/database/db_schema.cpp core/database/db_schema.h
  core/database/row_batch.cpp core/database/row_batch.h
  core/database/sqlite_connection.cpp core/database/sqlite_connection.h
  core/database/db_worker.cpp core/database/db_worker.h
  core/database/db_transaction.h
  core/database/db_batch.cpp core/database/db_batch.h
  core/database/database.cpp core/database/database.h
  core/database/database_opener.cpp core/database/database_opener.h
  core/database/database_helper.cpp core/database/database_helper.h
)
