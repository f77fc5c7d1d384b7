# Writes the update index OUTPUT from TEMPLATE with the product's id PRODUCT
# in place of @PRODUCT@, the size of PACKAGE in place of @SIZE@ and its SHA-256
# digest in place of @SHA256@
# (cmake -DTEMPLATE=... -DPRODUCT=... -DPACKAGE=... -DOUTPUT=... -P).
if(NOT PRODUCT)
  message(FATAL_ERROR "The update index must name its product (PRODUCT).")
endif()
file(SIZE ${PACKAGE} SIZE)
file(SHA256 ${PACKAGE} SHA256)
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
