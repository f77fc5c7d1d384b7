# Writes the update index OUTPUT from TEMPLATE with the size of PACKAGE in
# place of @SIZE@ (cmake -DTEMPLATE=... -DPACKAGE=... -DOUTPUT=... -P).
file(SIZE ${PACKAGE} SIZE)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
