"""Image file lines as the tests expect them: Intel HEX data records of 16 bytes with their
checksum, built from the data bytes that each record should hold."""


def checksum(line_without_checksum):
    """The Intel HEX checksum of ':' + count, address, type and data (given as hex digits)."""
    digits = line_without_checksum.lstrip(":")
    total = sum(int(digits[i:i + 2], 16) for i in range(0, len(digits), 2))
    return f"{(256 - total % 256) % 256:02X}"


def record(address, data_hex):
    """A data record line of 16 bytes at `address`; data_hex may hold blanks for readability."""
    data = data_hex.replace(" ", "").upper()
    if len(data) != 32:
        raise ValueError(f"a record holds 16 data bytes, not {len(data) // 2}: {data_hex}")
    head = f":10{address:04X}00{data}"
    return head + checksum(head)


def greeting_hex(line):
    """A greeting line as record 1 stores it: capitals, one byte per character, filled with 00."""
    data = line.upper().encode("latin-1").hex().upper()
    return data + "00" * (8 - len(line))


def image_bytes(lines):
    """The file as the editor writes it: CR LF after every line."""
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


def describe_difference(expected, actual):
    """A readable account of how two image files differ, line by line."""
    exp = expected.decode("latin-1").split("\r\n")
    act = actual.decode("latin-1").split("\r\n")
    out = []
    for i in range(max(len(exp), len(act))):
        e = exp[i] if i < len(exp) else "<missing>"
        a = act[i] if i < len(act) else "<missing>"
        if e != a:
            out.append(f"  line {i}: expected {e!r}\n          got      {a!r}")
    if not out and expected != actual:
        out.append(f"  line breaks differ: expected {expected!r}, got {actual!r}")
    return "\n".join(out)


# The checksum helper against the Intel HEX examples of the record format.
assert checksum(":1000100000000000000000000000000000000000") == "E0"
assert checksum(":100000000102030405060708090A0B0C0D0E0F10") == "68"
assert checksum(":10000000F0000000000000000000000000000000") == "00"
