#!/usr/bin/env python3
"""Stored forms for scramble_test.cpp, made with the Python `cryptography`
package rather than the C++ code: an independent reading of the format that
scramble.h describes. Prints C++ table rows."""

import hashlib
import hmac
import struct

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

DEFAULT_KEY = b"aifw/BE0H+JZ03GJmq+atzpISKm5WGHPhiJkfgamGpg="
DATA = "BCDFGHJKLMNPQRST"
MARKER = "VWX"


def keys(store_key, strength):
    okm = HKDF(algorithm=hashes.SHA256(), length=64, salt=b"Nimbra password store",
               info=b"nimbra scramble v1 strength %d" % strength).derive(store_key)
    return okm[:32], okm[32:]


def scramble(text, min_len, strength, nonce, store_key=DEFAULT_KEY):
    n = max(len(text), min_len)
    padded = text + b" " * (n - len(text))
    filled = n + (n + 2) // 3
    stored = (filled + 3) // 4 * 4
    room = stored - n
    tag_len = min(room // 2, 16)
    assert len(nonce) == room - tag_len
    enc, mac = keys(store_key, min(max(strength, 1), 20))
    length = struct.pack("<I", n)
    tag = hmac.new(mac, b"\x01" + length + nonce + padded, hashlib.sha256).digest()[:tag_len]
    iv = b"\0" * 4 + hmac.new(mac, b"\x02" + length + nonce + tag, hashlib.sha256).digest()[:12]
    ct = Cipher(algorithms.ChaCha20(enc, iv), mode=None).encryptor().update(padded)
    form = ct + nonce + tag
    return "".join(DATA[b >> 4] + DATA[b & 15] for b in form) + MARKER[stored - filled]


def row(text, min_len, strength, nonce, store_key=DEFAULT_KEY):
    c_text = ""
    for i, b in enumerate(text):
        if 32 <= b < 127 and b not in b'"\\':
            c_text += chr(b)
        else:
            c_text += "\\x%02x" % b
            if i + 1 < len(text) and chr(text[i + 1]) in "0123456789abcdefABCDEF":
                c_text += '" "'
    c_nonce = ", ".join("0x%02x" % b for b in nonce)
    print('    {"%s", %d, %d, {%s},\n     "%s"},' % (
        c_text, min_len, strength, c_nonce, scramble(text, min_len, strength, nonce, store_key)))


row(b"secret", 32, 16, bytes(range(1, 7)))
row(b"P\xe4ssw\xf6rd \xff\x80", 64, 1, bytes(range(0xa0, 0xac)))
row(b"abc", 0, 20, bytes([0x5a]))
row(b"5-07", 4, 13, bytes([0x10, 0x20]))
row(b"x", 90, 7, bytes(range(15)))
print("    // under PasswordStoreKey \"site key\"")
row(b"secret", 32, 16, bytes(range(1, 7)), b"site key")
