/*
 * Builds a zip in memory with libzip and, separately, walks the local headers of such an archive
 * by hand. buildStoredZip has libzip write into a buffer source, closes the archive and then reads
 * the bytes back from that source. scanLocalHeaders hops from header to header by the stored sizes
 * and does not consult the central directory.
 */
#include "stored_zip.h"

#include <zip.h>

#include "byte_io.h"

namespace assetc {

namespace {
// 2001-01-01 00:00:00 in DOS form; a fixed stamp keeps the archive reproducible.
constexpr uint16_t kDosTime = 0;
// DOS dates count years from 1980 from bit 9 up, the month from bit 5 and the day below: 10752 +
// 32 + 1 = 10785.
constexpr uint16_t kDosDate = (21 << 9) | (1 << 5) | 1;

std::string zipError(zip_error_t* e) { return zip_error_strerror(e); }
}  // namespace

std::optional<std::vector<uint8_t>> buildStoredZip(const std::vector<ZipEntry>& entries,
                                                   std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::vector<uint8_t>> {
        if (error) *error = "archive: " + why;
        return std::nullopt;
    };
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* sink = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!sink) return fail(zipError(&ze));
    // The archive takes over one reference and drops it on close or discard; this extra one keeps
    // the buffer alive for reading afterwards.
    zip_source_keep(sink);
    zip_t* archive = zip_open_from_source(sink, ZIP_TRUNCATE, &ze);
    if (!archive) {
        std::string why = zipError(&ze);
        zip_source_free(sink);
        return fail(why);
    }
    for (const ZipEntry& e : entries) {
        // The final 0 leaves ownership with the entry. libzip reads the data only in zip_close, so
        // entries must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
        const zip_int64_t index =
            src ? zip_file_add(archive, e.name.c_str(), src, ZIP_FL_ENC_GUESS) : -1;
        if (index < 0) {
            // A source passes to the archive only when the add succeeds, so here it is still ours
            // to free.
            if (src) zip_source_free(src);
            std::string why = e.name + ": " + zip_strerror(archive);
            zip_discard(archive);
            zip_source_free(sink);
            return fail(why);
        }
        // The upper 16 bits of the attributes hold the Unix mode, a regular file with permissions
        // 644.
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_dostime(archive, zip_uint64_t(index), kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             0100644u << 16) != 0) {
            std::string why = e.name + ": " + zip_strerror(archive);
            zip_discard(archive);
            zip_source_free(sink);
            return fail(why);
        }
    }
    if (zip_close(archive) != 0) {
        std::string why = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(sink);
        return fail(why);
    }
    std::vector<uint8_t> bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(sink, &st) != 0 || zip_source_open(sink) != 0) {
        zip_source_free(sink);
        return fail("cannot read the built archive");
    }
    bytes.resize(size_t(st.size));
    const zip_int64_t got = zip_source_read(sink, bytes.data(), bytes.size());
    zip_source_close(sink);
    zip_source_free(sink);
    if (got < 0 || size_t(got) != bytes.size()) return fail("short read of the built archive");
    return bytes;
}

std::optional<std::vector<LocalHeader>> scanLocalHeaders(const std::vector<uint8_t>& zip) {
    std::vector<LocalHeader> headers;
    size_t pos = 0;
    while (zip.size() - pos >= 4 && getU32LE(&zip[pos]) == 0x04034B50) {
        if (zip.size() - pos < 30) return std::nullopt;
        const uint8_t* h = &zip[pos];
        LocalHeader lh;
        lh.flags = uint16_t(getU16LE(h + 6));
        lh.method = uint16_t(getU16LE(h + 8));
        lh.crc = getU32LE(h + 14);
        lh.compressedSize = getU32LE(h + 18);
        lh.size = getU32LE(h + 22);
        const size_t nameLength = getU16LE(h + 26);
        lh.extraLength = uint16_t(getU16LE(h + 28));
        // An 8-byte name, no extra field and 100 data bytes need 138, with the data at offset 38.
        // Checking this before moving on keeps pos within the archive.
        const size_t need = 30 + nameLength + lh.extraLength + size_t(lh.compressedSize);
        if (zip.size() - pos < need) return std::nullopt;
        lh.name.assign(reinterpret_cast<const char*>(h + 30), nameLength);
        lh.dataOffset = pos + 30 + nameLength + lh.extraLength;
        headers.push_back(lh);
        pos += need;
    }
    return headers;
}

uint32_t crc32(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        c ^= data[i];
        // The subtraction yields all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

}  // namespace assetc
