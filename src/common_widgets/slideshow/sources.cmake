# The full-screen image viewer.
list(APPEND KALVO_UI_SOURCES
  common_widgets/slideshow/viewer_curves.h
  common_widgets/slideshow/zoomable_content.h
  common_widgets/slideshow/easy_image_provider.cpp common_widgets/slideshow/easy_image_provider.h
  common_widgets/slideshow/image_source_view.cpp common_widgets/slideshow/image_source_view.h
  common_widgets/slideshow/page_controller.cpp common_widgets/slideshow/page_controller.h
  common_widgets/slideshow/interactive_viewer.cpp common_widgets/slideshow/interactive_viewer.h
  common_widgets/slideshow/easy_image_view.cpp common_widgets/slideshow/easy_image_view.h
  common_widgets/slideshow/viewer_button.cpp common_widgets/slideshow/viewer_button.h
  common_widgets/slideshow/easy_image_view_pager.cpp common_widgets/slideshow/easy_image_view_pager.h
  common_widgets/slideshow/easy_image_viewer_dismissible_dialog.cpp
  common_widgets/slideshow/easy_image_viewer_dismissible_dialog.h
  common_widgets/slideshow/image_viewer.cpp common_widgets/slideshow/image_viewer.h
)
