"""The note form for given fields: the check value and the url-encoded body.

Arguments: check text, subject, text, e-mail, attachment name, attachment.
Prints the check value on the first line and the request body on the second.
"""
import hashlib
import sys
import unicodedata


def base_letters(text):
    folded = unicodedata.normalize("NFD", text)
    return "".join(c for c in folded if not unicodedata.combining(c)).encode("latin-1")


def encode(text):
    return "".join(chr(b) if chr(b).isascii() and chr(b).isalnum() else "%%%02X" % b for b in text.encode("utf-8"))


check, subject, text, email, attachment_name, attachment = sys.argv[1:7]
digest = hashlib.md5(base_letters(check + subject + email)).hexdigest().upper()
fields = [("email", email), ("text", text), ("subject", subject), ("hash", digest)]
if attachment_name:
    fields += [("attachementname", attachment_name), ("attachement", attachment)]
print(digest)
print("&".join(name + "=" + encode(value) for name, value in fields))
