# Checks a detached Ed25519 signature with an independent implementation:
# ed25519_verify.py PUBLIC_KEY_FILE (hexadecimal) FILE SIGNATURE_FILE
# prints "valid" or "invalid".
import sys

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PublicKey

key_file, data_file, signature_file = sys.argv[1:4]
key = Ed25519PublicKey.from_public_bytes(bytes.fromhex(open(key_file).read().strip()))
try:
    key.verify(open(signature_file, "rb").read(), open(data_file, "rb").read())
    print("valid")
except InvalidSignature:
    print("invalid")
