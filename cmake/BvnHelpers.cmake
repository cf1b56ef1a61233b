# bvn_library(name DIR folder [DEPS targets...])
# A static library of every .cpp/.ui/.qrc below the folder, except main.cpp at its top.
function(bvn_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h ${ARG_DIR}/*.ui ${ARG_DIR}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "^${ARG_DIR}/main\\.cpp$")
  set(has_cpp FALSE)
  foreach(s ${srcs})
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(NOT has_cpp)
    # An area without code yet still links, so programs and tests can name it.
    list(APPEND srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  set_target_properties(${name} PROPERTIES AUTOUIC_SEARCH_PATHS ${ARG_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  bvn_pch(${name})
endfunction()

function(bvn_pch target)
  if(BVN_PCH)
    target_precompile_headers(${target} PRIVATE
      <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList>
      <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile>
      <QtCore/QFileInfo> <QtCore/QObject> <QtCore/QByteArray> <QtCore/QTimer>
      <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QApplication>
      <QtSql/QSqlDatabase> <QtSql/QSqlQuery>
      <functional> <memory> <optional> <string> <vector>)
  endif()
endfunction()
