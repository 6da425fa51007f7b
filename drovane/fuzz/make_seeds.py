#!/usr/bin/env python3
"""Writes the starting corpora of the agent's fuzz targets into DIR/<target>/
(drovane/tests/fuzz_corpus holds them, with every saved finding).

    make_seeds.py DIR
"""
import json
import os
import struct
import sys


def frame(body: bytes) -> bytes:
    return struct.pack("<I", len(body)) + body


def request(kind: int, data: dict) -> bytes:
    return json.dumps({"type": kind, "data": json.dumps(data)}).encode()


def ack(typ: int, res: int = 0) -> bytes:
    return frame(struct.pack("<BI", typ, res))


LAYOUT = [{"table_name": "db.t", "mod_type": 1,
           "columns": [{"col_name": "a", "col_type": 3}, {"col_name": "b", "col_type": 15, "col_defs": ""}]},
          {"table_name": "db.u", "old_name": "db.t", "mod_type": 2},
          {"table_name": "db.u", "mod_type": 0}]
JOB = {"job_type": "0", "dump_host": "127.0.0.1", "dump_port": "3306", "dump_user": "repl",
       "dump_pwd": "secret", "dump_binlog_file": "binlog.000001", "dump_binlog_pos": "4",
       "dump_tables": "db.*,*.x", "exclude_gtids": "0-1-5,1-2-7", "hex_blob": "1",
       "table_column_infos": json.dumps(LAYOUT[:1])}
CONFIG = {"local_ip": "10.0.0.1", "hostname": "controller"}
ANSWER = {"msg_deal": "0", "table_column_infos": json.dumps(LAYOUT)}


def controller_seeds():
    add = frame(request(1, JOB))
    yield "config", frame(request(0, CONFIG))
    yield "job_then_acks", (frame(request(0, CONFIG)) + add + frame(request(8, ANSWER)) + ack(4) + ack(11)
                            + frame(request(1, dict(JOB, job_type="1"))))
    yield "negative_ack", add + ack(4, 1) + ack(7) + ack(13)
    yield "type_257", frame(request(257, dict(JOB, table_column_infos="[]")))
    yield "split_length", struct.pack("<I", 5)[:2]
    yield "bad_job", frame(request(1, {"job_type": 0}))


def json_seeds():
    yield "envelope", request(1, JOB)
    yield "config", json.dumps(CONFIG).encode()
    yield "job", json.dumps(JOB).encode()
    yield "answer", json.dumps(ANSWER).encode()
    yield "layouts", json.dumps(LAYOUT).encode()
    yield "case", b'{"TYPE": 8, "Data": "{\\"MSG_DEAL\\":\\"0\\"}", "type": 1}'
    yield "ack", struct.pack("<BI", 4, 0)


def row_seeds():
    # INT, VARCHAR(64), DATETIME(6), DECIMAL(12,2), BLOB: one insert image.
    types = bytes([3, 15, 18, 246, 252])
    meta = bytes([0x40, 0x00, 0x06, 0x0c, 0x02, 0x02])
    image = (bytes([0]) + struct.pack("<i", -7) + bytes([3]) + b"abc"
             + bytes([0x99, 0xb2, 0x44, 0x31, 0x05, 0x01, 0xe2, 0x40])
             + bytes([0x80, 0x00, 0x04, 0xd2, 0x38, 0x00]) + bytes([2, 0]) + b"\x00a")
    yield "insert", bytes([4, len(meta), 0]) + types + meta + b"\x00" + b"\x1f" + b"\x1f" + image
    yield "update_hex", bytes([4, len(meta), 1 | 2 | 4]) + types + meta + b"\x80" + b"\x1f" + b"\x1f" + image * 2
    # Every fixed-size and temporal type, all null in the first image.
    codes = [1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 17, 19, 16, 247, 248, 254]
    meta2 = bytes([4, 8, 0, 3, 0, 1, 2, 247, 1, 248, 1, 254, 10])
    bitmap = b"\xff\xff\x01"
    nulls = b"\xff\xff\x01"
    yield "nulls", bytes([len(codes) - 1, len(meta2), 8]) + bytes(codes) + meta2 + b"\x00\x00\x00" + bitmap + bitmap + nulls


def mask_seeds():
    # First byte: bit 0 sql_mode known, bit 1 NO_BACKSLASH_ESCAPES, bit 2
    # ANSI_QUOTES, bits 3-4 the account-table rule; then the statement.
    yield "comment", b"\x01CREATE USER u IDENTIFIED BY /* note */ 'pw'"
    yield "no_backslash", b"\x03CREATE USER u IDENTIFIED BY 'a\\', v IDENTIFIED BY 'pw'"
    yield "ansi", b"\x05CREATE USER \"u\\\"@'%' IDENTIFIED BY 'pw'"
    yield "connection", b"\x00CREATE TABLE t (a INT) CONNECTION='mysql://u:pw@h/db/t'"
    yield "set_password", b"\x01SET PASSWORD FOR 'u'x'@'%'='*6CAB'"
    yield "annotate", b"\x10INSERT INTO global_priv VALUES (/*!50000 'x' */ -- c\n, 0x1F, b'01')"
    yield "versioned_gbk", b"\x00CREATE USER u /*!99999 a /* b */ c 'x */ IDENTIFIED BY '\xbf\\', 'pw'"
    yield "status_block", b"\x00\x00\x00\x00\x00\x00\x01\x04\x00\x10\x00\x00\x00\x00\x00"


def main():
    out = sys.argv[1]
    for target, seeds in (("controller_frames_fuzz", controller_seeds()),
                          ("request_json_fuzz", json_seeds()),
                          ("row_decoder_fuzz", row_seeds()),
                          ("secret_mask_fuzz", mask_seeds())):
        os.makedirs(os.path.join(out, target), exist_ok=True)
        for name, data in seeds:
            with open(os.path.join(out, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
