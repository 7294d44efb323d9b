#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz harnesses into fuzz/corpus/<harness>/."""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def frame(cmd, sub, payload, sync=0xAA):
    body = bytes([len(payload) + 3, cmd, sub]) + bytes(payload)
    check = 0
    for b in body:
        check ^= b
    return bytes([0xF5, sync]) + body + bytes([check])


def write(harness, name, data):
    folder = os.path.join(HERE, "corpus", harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def replies(sync=0xAA):
    out = frame(0, 1, [1], sync)
    for p in range(1, 5):
        for b in range(1, 11):
            out += frame(p, b, [1], sync)
    return out


def decoder():
    per_byte, batched = b"\x00", b"\xff"
    write("decoder", "handshake_reply", per_byte + frame(0, 1, [1]))
    write("decoder", "sync_55", per_byte + frame(0, 1, [1], 0x55))
    write("decoder", "double_f5", per_byte + b"\xf5" + frame(0, 1, [1]))
    write("decoder", "bad_check", per_byte + bytes.fromhex("F5AA0400010105"))
    write("decoder", "len_one", per_byte + bytes.fromhex("F5AA0101"))
    write("decoder", "len_zero", per_byte + bytes.fromhex("F5AA00") + frame(0, 1, [1]))
    write("decoder", "worked_frames", per_byte + frame(0, 1, [1]) + frame(0, 3, [1]) +
          bytes.fromhex("F5AA0A000210030 70E1E00010D".replace(" ", "")))
    write("decoder", "block_240", per_byte + frame(1, 1, list(range(240))))
    write("decoder", "block_216", per_byte + frame(1, 10, [0xF5] * 216))
    write("decoder", "noise_between", per_byte + b"\x13\xf5\x00" + frame(1, 1, [1]) +
          b"\xaa\x55\xf5\xf5" + frame(1, 2, [2]))
    write("decoder", "download_replies", per_byte + replies())
    write("decoder", "download_replies_batched", batched + replies(0x55))
    rng = random.Random(7)
    flood = bytes(rng.randrange(256) for _ in range(700))
    write("decoder", "flood_then_reply", b"\x90" + flood + frame(2, 5, [1]))


def transfer():
    full = bytes([0]) + bytes([3, 0, 1, 1])
    for p in range(1, 5):
        for b in range(1, 11):
            full += bytes([3, p, b, 1])
    write("transfer", "full_download", full)
    write("transfer", "full_download_natural", bytes([0]) + bytes([5, 1]) * 41)
    write("transfer", "clock_set", bytes([1, 3, 0, 1, 1, 3, 0, 2, 1]))
    write("transfer", "silent_unit", bytes([0, 2, 2, 2, 2, 0]))
    write("transfer", "resend_storm", bytes([0, 5, 1]) + bytes([5, 2]) * 20 + bytes([5, 1]) * 3)
    write("transfer", "restart_status", bytes([0, 5, 1, 5, 1, 5, 3, 5, 1, 5, 1]))
    write("transfer", "noise", bytes([0, 4, 5, 1, 0xF5, 3, 0xAA, 5, 5, 1, 4, 3, 0xF5, 0xF5, 0x55,
                                      5, 1]))
    write("transfer", "hang_up", bytes([0, 5, 1, 5, 1, 6, 1, 5, 1, 2, 2, 2, 2, 0, 5, 1]))
    write("transfer", "port_refused", bytes([6, 2, 0, 1, 6, 2, 0, 5, 1]))
    write("transfer", "lingering_shutdown", bytes([6, 4, 0, 2, 2, 2, 2, 5, 1, 6, 8]))
    write("transfer", "edit_during_download", bytes([0, 5, 1, 7, 0xF0, 0x00, 0x77, 5, 1, 5, 1]))
    write("transfer", "short_replies", bytes([0, 8, 0, 0, 1, 8, 1, 1, 1, 9, 5, 1]))


def transfer_table():
    table = bytearray(9504)
    for p in range(4):
        for i in range(99):
            table[(p * 99 + i) * 24] = i + 1
            table[(p * 99 + i) * 24 + 1] = 1 << p
    return table


def table():
    fresh = transfer_table()
    write("table", "fresh", bytes(fresh))
    examples = bytearray(fresh)
    for p, i, hex_text in (
            (0, 0, "01 01 00 1F 00 1E 08 3E 0C 00 00 00 00 00 00 00 00 00 00 00 01 80 03 AA"),
            (2, 98, "63 04 01 1F 05 00 12 C0 00 00 00 00 00 00 00 00 00 00 00 07 00 00 08 AA"),
            (3, 9, "0A 08 00 1F 00 00 07 00 01 00 02 00 03 00 04 00 05 00 04 00 00 FF 00 AA")):
        at = (p * 99 + i) * 24
        examples[at:at + 24] = bytes.fromhex(hex_text)
    write("table", "worked_entries", bytes(examples))
    rng = random.Random(11)
    noisy = bytearray(rng.randrange(256) for _ in range(9504))
    for k in range(23, 9504, 24):
        noisy[k] = 0xAA
    write("table", "present_noise", bytes(noisy))


def entry(p, i, hour, minute, second, days, type_, command, tracks, channel, zones, power):
    body = bytes([i + 1, 1 << p, type_, 0x1F, second, minute, hour, days])
    for t in tracks:
        body += bytes([t & 0xFF, t >> 8])
    body += bytes([command, channel, zones & 0xFF, zones >> 8, power, 0xAA])
    return body


def checks():
    fresh = transfer_table()
    write("checks", "fresh", bytes(fresh))
    kinds = bytearray(fresh)
    week = 0x3E
    rows = (
        (0, 0, entry(0, 0, 8, 0, 0, week, 0, 0, (1, 0, 0, 0, 0), 0, 1, 0)),       # good
        (0, 1, entry(0, 1, 8, 0, 0, 0x00, 0, 0, (1, 0, 0, 0, 0), 0, 1, 0)),       # no weekday
        (0, 2, entry(0, 2, 8, 0, 0, 0x02, 0, 0, (2, 0, 0, 0, 0), 0, 1, 0)),       # clash with 1
        (1, 0, entry(1, 0, 9, 0, 0, week, 0, 0, (0, 0, 0, 0, 0), 0, 1, 0)),       # track 0
        (1, 1, entry(1, 1, 9, 0, 1, week, 0, 4, (0, 0, 0, 0, 0), 0, 1, 0)),       # group, 0s
        (2, 0, entry(2, 0, 10, 0, 0, week, 1, 0, (0, 0, 0, 0, 0), 7, 0, 0)),      # FM nowhere
        (2, 1, entry(2, 1, 10, 0, 5, week, 2, 0, (0, 0, 0, 0, 0), 0, 0, 0)),      # off, fine
        (3, 0, entry(3, 0, 24, 60, 60, week, 3, 5, (1, 0, 0, 0, 0), 0, 1, 0)),    # unshown
        (3, 1, entry(3, 1, 11, 0, 0, week, 1, 0, (0, 0, 0, 0, 0), 49, 0, 0xF0)),  # FM 49
    )
    for p, i, record in rows:
        at = (p * 99 + i) * 24
        kinds[at:at + 24] = record
    write("checks", "every_kind", bytes(kinds))
    storm = bytearray(9504)
    for p in range(4):
        for i in range(99):
            at = (p * 99 + i) * 24
            storm[at:at + 24] = entry(p, i, 7, 45, 0, 0xFE, 0, 0, (i, 0, 0, 0, 0), 0, 0, 0)
    write("checks", "same_time_everywhere", bytes(storm))
    rng = random.Random(13)
    noisy = bytearray(rng.randrange(256) for _ in range(9504))
    for k in range(23, 9504, 24):
        noisy[k] = 0xAA
        noisy[k - 17] = rng.choice((6, 7))  # few hours, so clashes are common
    write("checks", "present_noise", bytes(noisy))


CSV_HEADER = ("程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,"
              "电源开关,分区开关")


def csv():
    bom = "\ufeff"

    def text(rows, end="\r\n", mark=bom):
        return (mark + end.join([CSV_HEADER] + rows) + end).encode("utf-8")

    worked = ["1,1,08:30:00,周一-周五,MP3,单曲播放,12,,,,,,\"1,2\",\"1,16\"",
              "3,99,18:00:05,\"周日,周六\",FM,单曲播放,,,,,,7,4,",
              "4,10,07:00:00,,MP3,分组播放,1,2,3,4,5,,,9-16"]
    write("csv", "worked_rows", text(worked))
    write("csv", "lf_no_bom", text(worked, "\n", ""))
    write("csv", "raw_values", text(["1,1,00:00:00,,FM,分组播放,,,,,,!200,,",
                                     "2,5,!25:61:255,,!9,!200,4660,,,,,,,"]))
    write("csv", "refused_unmarked_values", text(["1,1,08:00:00,,3,单曲播放,1,,,,,,,",
                                                  "1,2,08:00:00,,MP3,5,1,,,,,,,",
                                                  "1,3,08:00:00,,FM,单曲播放,,,,,,!300,,"]))
    write("csv", "refused_semicolons", text(["1;1;08:00:00;周一-周五;MP3;单曲播放;1;;;;;;\"1,3\";7"]
                                            ).replace(b",", b";"))
    write("csv", "refused_tabs", text(["1\t1\t08:00:00\t\tMP3\t单曲播放\t1\t\t\t\t\t\t\t"],
                                      "\n").replace(b",", b"\t"))
    write("csv", "refused_controls", text(["1,1,08:00:00,,MP3,\"单曲\0\x1b[2J\r\n播放\",1,,,,,,,",
                                           "1,2,\x7f\u0085,,MP3,单曲播放,1,,,,,,,"]))
    write("csv", "doubled_quotes", text(["1,1,08:00:00,,MP3,\"单曲\"\"播放\",1,,,,,,,",
                                         "1,2,\"08:00:00\",\"\",\"MP3\",\"\"\"单曲播放\"\"\",1,,,,,,,"]))
    write("csv", "tilde_ranges", text(["1,1,08:30:00,周一~周五,MP3,单曲播放,12,,,,,,\"1,2\",\"1~4,7\"",
                                       "2,3,09:00:00,\"周日～周二,周六\",FM,,,,,,,7,1 ~ 4,9～16"]))
    write("csv", "twelve_hour_times", text(["1,1,12:00:00 AM,,MP3,单曲播放,1,,,,,,,",
                                            "1,2,12:30 pm,,MP3,单曲播放,1,,,,,,,",
                                            "1,3,11:59:59PM,,MP3,单曲播放,1,,,,,,,",
                                            "1,4,13:00:00 PM,,MP3,单曲播放,1,,,,,,,"], "\n", ""))
    write("csv", "notes_alone", (
        CSV_HEADER + ",备注\r\n1,1,08:00:00,,MP3,单曲播放,1,,,,,,,,\"a \"\"note\"\"\"\r\n"
        ",,,,,,,,,,,,,,只有备注\r\n,,,,,,,,,,,,,,,,右边\r\n").encode("utf-8"))
    write("csv", "other_spellings", text([
        "第二套程序,003,8:00,\"1，3\",mp3,0,0003,0,,,,0,,\"1-3, 4 ,7\"",
        "1,99,12:05,,2,单曲播放,0,,,,,,\"1、3\","]))
    write("csv", "reordered_with_notes", (
        "分区开关,备注,程序,序号,时间,星期,曲目类型,控制命令,曲目1,曲目2,曲目3,曲目4,曲目5,FM频道,电源开关\n"
        "\"1-4,7\",\"a, \"\"quoted\"\"\n note\",2,3,08:00:00,\"周一,周三\",MP3,单曲播放,3,,,,,,\n"
    ).encode("utf-8"))
    rng = random.Random(5)
    rows = []
    for n in range(40):
        kind = rng.choice(["MP3", "FM", "关闭"])
        tracks = ",".join(str(rng.randrange(1000)) for _ in range(5)) if kind == "MP3" else ",,,,"
        channel = str(rng.randrange(49)) if kind == "FM" else ""
        rows.append("%d,%d,%02d:%02d:%02d,周一-周五,%s,%s,%s,%s,\"1,3\",\"1-4,7\"" % (
            rng.randrange(1, 5), n + 1, rng.randrange(24), rng.randrange(60), rng.randrange(60),
            kind, "分组播放" if kind == "MP3" else "单曲播放", tracks, channel))
    write("csv", "forty_rows", text(rows))
    write("csv", "refused_time", text(["1,1,25:00:00,,MP3,单曲播放,1,,,,,,,"]))
    write("csv", "refused_quote", text(["1,1,08:00:00,,MP3,单曲\"播放,1,,,,,,,"]))
    write("csv", "refused_gbk", (CSV_HEADER + "\r\n1,1,08:00:00,").encode("utf-8") +
          "周一".encode("gbk") + ",MP3,单曲播放,1,,,,,,,\r\n".encode("utf-8"))
    write("csv", "refused_duplicate", text(["1,7,08:00:00,,关闭,,,,,,,,,",
                                            "1,7,09:00:00,,关闭,,,,,,,,,"]))


if __name__ == "__main__":
    decoder()
    transfer()
    table()
    checks()
    csv()
