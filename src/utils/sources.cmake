list(APPEND KALVO_CORE_SOURCES
  utils/logger.cpp utils/logger.h
  utils/uuid.cpp utils/uuid.h
  utils/task_queue.cpp utils/task_queue.h
)
list(APPEND KALVO_CORE_SOURCES
  utils/paths.cpp utils/paths.h
  utils/clock.cpp utils/clock.h
  utils/seam.cpp utils/seam.h
  utils/timers.cpp utils/timers.h
)
