# User accounts, log-in and log-out, the first administrator and this
# computer's permission switches.
list(APPEND KALVO_CORE_SOURCES
  services/accounts/password_digest.cpp services/accounts/password_digest.h
  services/accounts/permission_map.cpp services/accounts/permission_map.h
  services/accounts/user_rows.cpp services/accounts/user_rows.h
  services/accounts/local_auth_service.cpp services/accounts/local_auth_service.h
  services/accounts/session_hooks.cpp services/accounts/session_hooks.h
  services/accounts/login_controller.cpp services/accounts/login_controller.h
  services/accounts/offline_login_service.cpp services/accounts/offline_login_service.h
  services/accounts/offline_user_service.cpp services/accounts/offline_user_service.h
  services/accounts/users_service.cpp services/accounts/users_service.h
  services/accounts/offline_setup_service.cpp services/accounts/offline_setup_service.h
  services/accounts/permissions.cpp services/accounts/permissions.h
)
