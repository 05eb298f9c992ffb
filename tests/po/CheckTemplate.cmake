# Fails when the committed template po/default/default.pot differs from the texts marked in the
# sources, as scripts/extract-po.sh extracts them. Places in the sources and the header are not
# compared, so a moved line needs no new template; a new, changed or dropped text does.
# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DMSGCAT=... -P CheckTemplate.cmake
set(fresh ${WORK_DIR}/extracted.pot)
execute_process(COMMAND bash ${SOURCE_DIR}/scripts/extract-po.sh ${fresh}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Extraction failed: ${err}")
endif()
# The messages without places, sorted, without the header entry.
function(messages pot var)
    execute_process(COMMAND ${MSGCAT} --no-location --sort-output --no-wrap ${pot}
        RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "msgcat ${pot}: ${err}")
    endif()
    string(FIND "${text}" "\n\n" header_end)
    string(SUBSTRING "${text}" ${header_end} -1 text)
    set(${var} "${text}" PARENT_SCOPE)
endfunction()
messages(${fresh} extracted)
messages(${SOURCE_DIR}/po/default/default.pot committed)
if(NOT extracted STREQUAL committed)
    file(WRITE ${WORK_DIR}/extracted-messages.pot "${extracted}")
    file(WRITE ${WORK_DIR}/committed-messages.pot "${committed}")
    message(FATAL_ERROR "po/default/default.pot is not what the sources mark; run scripts/update-po.sh "
        "(compare ${WORK_DIR}/committed-messages.pot with ${WORK_DIR}/extracted-messages.pot)")
endif()
message(STATUS "po/default/default.pot holds the texts the sources mark")
