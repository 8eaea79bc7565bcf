// Motorola S-records of the absolute object file: one S1 line per code record and the S9
// end record with the start address. No S0 header is written.
#include "asmcore/driver/assembler.h"
#include "asmcore/output/text_format.h"

namespace {

// "S1", count, address, up to 32 data bytes, checksum, line feed.
constexpr std::size_t S1_LINE_SIZE = 2 + 2 + 4 + 2 * CODE_RECORD_SIZE + 2 + 1;

}  // namespace

void write_srecord(Assembler& as, const CodeRecord& record) {
    OutputSink* out = as.emit.object_file.get();
    if (!out || record.count <= 0) return;
    int n = record.count > CODE_RECORD_SIZE ? CODE_RECORD_SIZE : record.count;
    char line[S1_LINE_SIZE];
    char* p = line;
    *p++ = 'S';
    *p++ = '1';
    uint8_t count = static_cast<uint8_t>(n + 3);
    uint8_t address_high = high_byte(record.start), address_low = low_byte(record.start);
    unsigned sum = count + address_high + address_low;
    p = put_hex_byte(p, count);
    p = put_hex_byte(p, address_high);
    p = put_hex_byte(p, address_low);
    for (int i = 0; i < n; ++i) {
        sum += record.bytes[i];
        p = put_hex_byte(p, record.bytes[i]);
    }
    p = put_hex_byte(p, static_cast<uint8_t>(~sum));
    *p++ = '\n';
    out->write(line, static_cast<std::size_t>(p - line));
}

void write_s9_record(Assembler& as) {
    OutputSink* out = as.emit.object_file.get();
    if (!out) return;
    int32_t start = as.directives.start_address;
    uint8_t address_high = high_byte(start), address_low = low_byte(start);
    char line[] = "S903xxxxxx\n";
    char* p = line + 4;
    p = put_hex_byte(p, address_high);
    p = put_hex_byte(p, address_low);
    put_hex_byte(p, static_cast<uint8_t>(~(3u + address_high + address_low)));
    out->write(line, sizeof line - 1);
}
