#pragma once
// Image files for the tests of quillbrook-eep: clean ones and messy ones, one for each way in
// which the editor changes an image silently when it opens and saves it.
#include <string>
#include <vector>

#include "image/HexText.h"
#include "support/TempImage.h"

namespace qbtest::eep {

inline const std::string kR0 = kRecord0Digits;
inline const std::string kZeros(32, '0');
inline const std::string kR3 = kRecord3Digits;

// Four records from their data digits and an end-of-file line, CR LF after each.
inline std::string Image(const std::string& r0 = kR0, const std::string& r1 = kZeros, const std::string& r2 = kZeros,
                         const std::string& r3 = kR3) {
    return CrLf({RecordLine("0000", r0), RecordLine("0010", r1), RecordLine("0020", r2), RecordLine("0030", r3),
                 ":00000001FF"});
}

// The lines of Image() with line k replaced.
inline std::string WithLine(int k, const std::string& line) {
    std::vector<std::string> lines{RecordLine("0000", kR0), RecordLine("0010", kZeros), RecordLine("0020", kZeros),
                                   RecordLine("0030", kR3), ":00000001FF"};
    lines[static_cast<std::size_t>(k)] = line;
    return CrLf(lines);
}

// A record line whose checksum is not looked at (for lines that are broken on purpose).
inline std::string Raw(const std::string& address, const std::string& digits, const std::string& checksum = "00") {
    return ":10" + address + "00" + digits + checksum;
}

struct NamedImage {
    const char* name;
    std::string bytes;
    bool changedBySave;  // whether the editor's open and save change a setting that show lists
};

// Every image of the round trip through the editor: clean ones, and messy ones that the editor
// opens but changes on save, or refuses.
inline std::vector<NamedImage> RoundTripImages() {
    std::vector<NamedImage> images{
        {"clean", Image(), false},
        {"clean with settings",
         Image("01" "14" "02" "1234" "5670" "01000100010100" "16" "0A", "48414C4C4F000000" "2A2B2D2E3A3D30BC",
               "0001000100010001" "0100010001000101", "0164554A" + std::string(24, '0')),
         false},
        {"record 0 unknown codes", Image("02" "2A" "03" "F9A1" "2345" "10050000000000" "13" "0A"), true},
        {"record 0 levels and reserved digits", Image("00" "10" "00" "0000" "0005" "00000000000077" "0A" "0A"), true},
        {"Mod 2 with unknown slots 1 and 2", Image("00" "01" "02" "9B00" "0000" "00000000000000" "01" "0A"), true},
        {"slot codes F and lower case", Image("00" "01" "00" "FfF0" "e000" "00000000000000" "01" "0A"), true},
        {"greeting cut, lower case, control bytes", Image(kR0, "6861004243444546" "4a4B4C01FF9A7F81"), true},
        {"greeting lower-case hex digits only", Image(kR0, "4a4b4c0000000000" "0000000000000000"), false},
        {"CAN unknown rows beside known ones", Image(kR0, kZeros, "0102FF0100000A00" "0000000000000010"), true},
        {"CAN rows all unknown", Image(kR0, kZeros, std::string(32, '2')), false},
        {"warning out of range, raw value and tail", Image(kR0, kZeros, kZeros, "01200000" "000000000000000000000011"),
         true},
        {"warning above range", Image(kR0, kZeros, kZeros, "01FF6042" + std::string(24, '0')), true},
        {"warning unknown switch, lower case", Image(kR0, kZeros, kZeros, "075a50d3" + std::string(24, '0')), true},
        {"wrong checksum", WithLine(1, Raw("0010", kZeros, "E1")), false},
        {"lower-case checksum", WithLine(3, Raw("0030", "0050" "4C65" + std::string(24, '0'), "bf")), false},
        {"start code, byte count, record type",
         CrLf({";" + RecordLine("0000", kR0).substr(1), RecordLine("0010", kZeros),
               qb::RecordWithChecksum(":08002000" + kZeros), qb::RecordWithChecksum(":10003001" + kR3), ":00000001FF"}),
         false},
        {"record lines too long and too short",
         CrLf({RecordLine("0000", kR0) + "  ", RecordLine("0010", "4a" + kZeros.substr(2)) + " ",
               RecordLine("0020", "02" + kZeros.substr(2)).substr(0, 41), RecordLine("0030", kR3), ":00000001FF"}),
         false},
        {"greeting line 2 not hex", WithLine(1, Raw("0010", "4142000000000000" "4G00000000000000")), true},
        {"record 0 head not hex", Image().replace(3, 2, "Z0"), false},
        {"temperature not hex", WithLine(3, Raw("0030", "01G5" "4E9C" + std::string(24, '0'))), false},
        {"LF line breaks, no break at the end",
         [] {
             std::string bytes = Image("01" "01" "00" "0000" "0000" "00000000000000" "01" "0A");
             std::string lf;
             for (char c : bytes)
                 if (c != '\r') lf += c;
             lf.pop_back();
             return lf;
         }(),
         false},
        {"00 byte in the end-of-file line", Image() + std::string("\0junk\r\n", 7), false},
        {"00 byte inside record 3",
         [] {
             std::string bytes = Image(kR0, kZeros, kZeros, "01554E9C" + std::string(24, '0'));
             bytes[bytes.find(":10003000") + 12] = '\0';
             return bytes;
         }(),
         false},
        {"lines behind the fourth, lower-case head",
         CrLf({RecordLine("0000", kR0), RecordLine("00a0", kZeros), RecordLine("0020", kZeros), RecordLine("0030", kR3),
               ":00000001FF", "; a note", ""}),
         false},
    };
    return images;
}

// The bytes of the round-trip image of that name.
inline std::string RoundTripImage(const std::string& name) {
    for (const NamedImage& image : RoundTripImages())
        if (name == image.name) return image.bytes;
    return {};
}

}  // namespace qbtest::eep
