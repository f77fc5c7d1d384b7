# Writes the update index OUTPUT from TEMPLATE with the size of PACKAGE in
# place of @SIZE@ and its SHA-256 digest in place of @SHA256@
# (cmake -DTEMPLATE=... -DPACKAGE=... -DOUTPUT=... -P).
file(SIZE ${PACKAGE} SIZE)
file(SHA256 ${PACKAGE} SHA256)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
