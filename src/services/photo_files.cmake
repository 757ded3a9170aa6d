# Photo folder, thumbnails and the image handles views draw.
list(APPEND KALVO_CORE_SOURCES
  services/image_source.cpp services/image_source.h
  services/image_memory_cache.cpp services/image_memory_cache.h
  services/thumbnail_maker.cpp services/thumbnail_maker.h
  services/local_file_storage.cpp services/local_file_storage.h
  services/photo_files.cpp services/photo_files.h
)
