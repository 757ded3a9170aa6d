list(APPEND KALVO_CORE_SOURCES
  services/app_state/launch.cpp services/app_state/launch.h
  services/app_state/version_service.cpp services/app_state/version_service.h
  services/app_state/network.cpp services/app_state/network.h
  services/app_state/network_actions_controller.h
)
