# The exam profiles (db/profils.json, read-only data of the program folder)
# and the sentences of the plain-text parts, also built into the program: the
# built-in profiles are the shipped file's.
set(TAVELIN_PROFILES_SOURCE ${CMAKE_CURRENT_LIST_DIR}/profils.json)
set(TAVELIN_SENTENCES_SOURCE ${CMAKE_CURRENT_LIST_DIR}/phrases.txt)
file(READ ${TAVELIN_PROFILES_SOURCE} TAVELIN_PROFILES_JSON)
file(READ ${TAVELIN_SENTENCES_SOURCE} TAVELIN_SENTENCES)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${TAVELIN_PROFILES_SOURCE} ${TAVELIN_SENTENCES_SOURCE})
configure_file(${CMAKE_CURRENT_LIST_DIR}/shippedtexts.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/shippedtexts.cpp @ONLY)
target_sources(tavelin_exercises PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/shippedtexts.cpp)

set(TAVELIN_PROFILES_FILE ${TAVELIN_APPDIR}/db/profils.json)
add_custom_command(
  OUTPUT ${TAVELIN_PROFILES_FILE}
  COMMAND ${CMAKE_COMMAND} -E copy ${TAVELIN_PROFILES_SOURCE} ${TAVELIN_PROFILES_FILE}
  DEPENDS ${TAVELIN_PROFILES_SOURCE}
  COMMENT "Profils d'examen db/profils.json"
  VERBATIM)
add_custom_target(tavelin_profiles DEPENDS ${TAVELIN_PROFILES_FILE})
add_dependencies(tavelin_data tavelin_profiles)
install(FILES ${TAVELIN_PROFILES_SOURCE} DESTINATION ${TAVELIN_DATADIR}/db)
