list(APPEND KALVO_CORE_SOURCES
  core/box/box_key.cpp core/box/box_key.h
  core/box/box_frame.cpp core/box/box_frame.h
  core/box/box_file_lock.cpp core/box/box_file_lock.h
  core/box/box.cpp core/box/box.h
  core/box/box_store.cpp core/box/box_store.h
  core/box/box_load_error.h
  core/box/files_dir.cpp core/box/files_dir.h
  core/box/json_fields.cpp core/box/json_fields.h
  core/box/observable_persisting_object.cpp core/box/observable_persisting_object.h
  core/box/save_local.cpp core/box/save_local.h
  core/box/storage_exception.h
)
