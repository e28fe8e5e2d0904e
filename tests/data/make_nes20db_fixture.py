#!/usr/bin/env python3
"""Writes nes20db-fixture.xml and nes20db-misc-rom-fixture.xml: small NES 2.0
databases in the real file's layout
(CRLF, tabs, the name comment on the <game> line, miscrom without a space before
"/>") whose hashes are computed here with zlib and hashlib, independently of the
program under test. The tests generate the same ROM data from the same seeds.

Run it only to change the fixture; the tests read the committed output and need
no Python.
"""
import hashlib
import os
import zlib


def pattern(seed, size):
    """The bytes of one ROM area: the top byte of a 32-bit xorshift, stepped
    once per byte. tests/support/gamedb_fixture.cpp produces the same."""
    x = seed
    out = bytearray(size)
    for i in range(size):
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        out[i] = x >> 24
    return bytes(out)


def hashes(data, with_sum16):
    text = 'size="%d" crc32="%08X" sha1="%s"' % (
        len(data), zlib.crc32(data), hashlib.sha1(data).hexdigest().upper())
    if with_sum16:
        text += ' sum16="%04X"' % (sum(data) & 0xFFFF)
    return text


# name, PRG (size, seed), CHR (size, seed) or None, trainer seed or None,
# misc (size, seed, number) or None, RAM sizes, pcb, console, vs, expansion
GAMES = [
    dict(name=r"Homebrew\Fixtures\Fixture A - NROM vertical.nes",
         prg=(32768, 0xA1), chr=(8192, 0xA2), pcb=(0, 0, "V", 0)),
    dict(name=r"Homebrew\Fixtures\Fixture B - MMC3 battery.nes",
         prg=(131072, 0xB1), chr=(131072, 0xB2), prgnvram=8192, pcb=(4, 0, "H", 1)),
    dict(name=r"Homebrew\Fixtures\Fixture C - UxROM CHR-RAM PAL.nes",
         prg=(131072, 0xC1), chrram=8192, pcb=(2, 0, "V", 0), region=1),
    dict(name=r"Vs. System\Fixture D - Vs four-screen.nes",
         prg=(32768, 0xD1), chr=(8192, 0xD2), prgram=2048, pcb=(99, 0, "4", 0),
         console=1, vs=(0, 3), expansion=4),
    dict(name=r"Homebrew\Hacks\Fixture E - trainer.nes",
         prg=(16384, 0xE1), chr=(8192, 0xE2), trainer=0xE3, pcb=(0, 0, "H", 0)),
    dict(name=r"Homebrew\Fixtures\Fixture F - UNROM 512 one-screen.nes",
         prg=(65536, 0xF1), chrram=32768, pcb=(30, 0, "1", 0)),
    dict(name=r"Homebrew\Fixtures\Fixture G - UNROM 512 four-screen.nes",
         prg=(65536, 0x61), chrram=32768, pcb=(30, 0, "4", 0)),
    dict(name=r"Homebrew\Fixtures\Fixture H - mapper 218 screen A.nes",
         prg=(16384, 0x81), pcb=(218, 0, "0", 0)),
    dict(name=r"Homebrew\Fixtures\Fixture I - mapper 218 screen B.nes",
         prg=(16384, 0x91), pcb=(218, 0, "1", 0)),
    dict(name=r"Multicarts\Fixture J - mapper 268 2 MiB.nes",
         prg=(2097152, 0x4A1), chrram=262144, pcb=(268, 1, "H", 0)),
    dict(name="Unlicensed Taiwan&amp;Hong Kong\\Fixture K - \u9b54\u754c\u6751\ua789 shared PRG \uff1f.nes",
         prg=(32768, 0x4B1), chr=(32768, 0x4B2), pcb=(3, 0, "V", 0)),
    dict(name=r"Licensed Japan\Fixture L - CNROM protected (mapper 185).nes",
         prg=(32768, 0x4B1), chr=(8192, 0x4C2), pcb=(185, 4, "V", 0)),
    dict(name=r"Homebrew\Fixtures\Fixture M - misc ROM.nes",
         prg=(32768, 0x4D1), chr=(8192, 0x4D2), misc=(8192, 0x4D3, 1), pcb=(0, 0, "H", 0)),
    dict(name=r"Homebrew\Fixtures\Fixture N - PRG 24 KiB.nes",
         prg=(24576, 0x4E1), chr=(8192, 0x4E2), pcb=(0, 0, "V", 0)),
    dict(name=r"Licensed Europe\Fixture O - MMC1 PAL battery.nes",
         prg=(131072, 0x4F1), chrram=8192, prgnvram=32768, pcb=(1, 0, "H", 1), region=1),
    dict(name=r"Licensed USA\Fixture P - MMC3 four-screen.nes",
         prg=(65536, 0x501), chr=(65536, 0x502), pcb=(4, 0, "4", 0)),
    dict(name=r"Vs. System\Fixture Q - Vs protection.nes",
         prg=(65536, 0x511), chr=(32768, 0x512), prgram=2048, pcb=(206, 0, "V", 0),
         console=1, vs=(3, 4), expansion=5),
    dict(name=r"Multicarts\Fixture R - mapper 260.nes",
         prg=(131072, 0x521), chr=(131072, 0x522), pcb=(260, 0, "H", 0)),
    dict(name=r"Homebrew\Fixtures\Fixture S - AxROM submapper.nes",
         prg=(131072, 0x531), chrram=8192, pcb=(7, 1, "H", 0)),
    dict(name=r"Unlicensed Russia\Fixture T - famiclone Dendy.nes",
         prg=(32768, 0x541), chr=(8192, 0x542), pcb=(0, 0, "V", 0), console=3, region=3),
]

# Dumps with misc ROMs beside the release that has the same PRG and CHR ROM,
# as PlayChoice-10 games stand in the real database: the misc area of a
# PlayChoice-10 board is its 8 KiB INST ROM and two 16-byte PROM dumps. U is
# the plain release; V its PlayChoice-10 dump; W a bad dump of that (another
# INST ROM); Z another board of U with one misc ROM. X is a PlayChoice-10 game
# with no plain release, and Y a bad dump of it without the misc ROMs, filed
# as a plain cartridge.
MISC_ROM_GAMES = [
    dict(name=r"Licensed North America\Fixture U - NROM.nes",
         prg=(32768, 0x551), chr=(8192, 0x552), pcb=(0, 0, "V", 0)),
    dict(name=r"Playchoice\Fixture V - NROM (PlayChoice-10).nes",
         prg=(32768, 0x551), chr=(8192, 0x552), misc=(8224, 0x553, 3), pcb=(0, 0, "V", 0),
         console=2),
    dict(name=r"Bad Dumps\Fixture W - NROM (PlayChoice-10) [bad INST ROM].nes",
         prg=(32768, 0x551), chr=(8192, 0x552), misc=(8224, 0x554, 3), pcb=(0, 0, "V", 0),
         console=2),
    dict(name=r"Playchoice\Fixture X - MMC3 (PlayChoice-10).nes",
         prg=(131072, 0x561), chr=(131072, 0x562), misc=(8224, 0x563, 3), pcb=(4, 0, "H", 0),
         console=2),
    dict(name=r"Bad Dumps\Fixture Y - MMC3 (PlayChoice-10) [no INST ROM].nes",
         prg=(131072, 0x561), chr=(131072, 0x562), pcb=(4, 0, "H", 0)),
    dict(name=r"Unlicensed Taiwan\Fixture Z - NROM with a misc ROM.nes",
         prg=(32768, 0x551), chr=(8192, 0x552), misc=(4096, 0x555, 1), pcb=(0, 0, "V", 0)),
]


def game_lines(game):
    prg = pattern(game["prg"][1], game["prg"][0])
    chr_ = pattern(game["chr"][1], game["chr"][0]) if "chr" in game else b""
    trainer = pattern(game["trainer"], 512) if "trainer" in game else b""
    misc = pattern(game["misc"][1], game["misc"][0]) if "misc" in game else b""
    lines = ["\t<game><!-- %s -->" % game["name"]]
    lines.append("\t\t<prgrom %s />" % hashes(prg, True))
    if chr_:
        lines.append("\t\t<chrrom %s />" % hashes(chr_, True))
    if trainer:
        lines.append("\t\t<trainer %s />" % hashes(trainer, False))
    if misc:
        lines.append('\t\t<miscrom %s number="%d"/>' % (hashes(misc, False), game["misc"][2]))
    # The database hashes a trainer after PRG and CHR, not in file order.
    lines.append("\t\t<rom %s />" % hashes(prg + chr_ + misc + trainer, False))
    for ram in ("prgram", "prgnvram", "chrram", "chrnvram"):
        if ram in game:
            lines.append('\t\t<%s size="%d" />' % (ram, game[ram]))
    mapper, submapper, mirroring, battery = game["pcb"]
    lines.append('\t\t<pcb mapper="%d" submapper="%d" mirroring="%s" battery="%d" />'
                 % (mapper, submapper, mirroring, battery))
    lines.append('\t\t<console type="%d" region="%d" />'
                 % (game.get("console", 0), game.get("region", 0)))
    if "vs" in game:
        lines.append('\t\t<vs hardware="%d" ppu="%d" />' % game["vs"])
    lines.append('\t\t<expansion type="%d" />' % game.get("expansion", 1))
    lines.append("\t</game>")
    return lines


def write(name, games):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<nes20db date="2026-12-01">']
    for game in games:
        lines += game_lines(game)
    lines.append("</nes20db>")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with open(path, "wb") as out:
        out.write(("\r\n".join(lines) + "\r\n").encode("utf-8"))


def main():
    write("nes20db-fixture.xml", GAMES)
    write("nes20db-misc-rom-fixture.xml", MISC_ROM_GAMES)


if __name__ == "__main__":
    main()
