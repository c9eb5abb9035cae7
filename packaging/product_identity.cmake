# The product's identity as the desktop files and the package carry it, read
# from the compiled-in configuration so that there is one place to change it:
#   QUENDAL_PACKAGE_NAME  the program and package name ("quendal-app")
#   QUENDAL_APP_ID        the application identifier, which names the desktop
#                         entry, the icon and the metainfo
# The version is the project's own (PROJECT_VERSION), which the build also
# writes into the program (config/product_version.h.in).
file(READ ${CMAKE_CURRENT_LIST_DIR}/../config/app_config.cpp app_config_source)

function(read_compiled_in variable pattern)
  if(NOT app_config_source MATCHES "${pattern} = \"([^\"]+)\"")
    message(FATAL_ERROR "config/app_config.cpp: cannot find ${pattern}")
  endif()
  set(${variable} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

read_compiled_in(QUENDAL_PACKAGE_NAME "product_name")
read_compiled_in(QUENDAL_APP_ID "settings.identifier")
