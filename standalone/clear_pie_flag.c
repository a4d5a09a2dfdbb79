/* clear_pie_flag FILE: clears the DF_1_PIE mark in the DT_FLAGS_1 entry of
 * FILE's dynamic section, in place.
 *
 * The program file Zemlar is both a program and the holder of the Control
 * Panel entry point, which a loader reaches with dlopen. The dynamic linker
 * refuses to dlopen an object marked as a position-independent executable,
 * while neither the kernel nor the dynamic linker needs the mark to start
 * the program; so the build clears it right after the link. Nothing else in
 * the file changes: the one 8-byte value is rewritten where it stands, and a
 * file without the mark is left untouched.
 *
 * Exit status 0 on success (mark cleared or absent), 1 with a message on
 * standard error when the file is not a 64-bit ELF object of this machine's
 * byte order with a dynamic section.
 */
#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static const char *file_name;

static int fail(const char *what)
{
    fprintf(stderr, "clear_pie_flag: %s: %s\n", file_name, what);
    return 1;
}

/* Reads (or, with `writing`, writes) `size` bytes at `offset`; 0 when all
 * were transferred. */
static int transfer_at(int fd, void *buf, size_t size, uint64_t offset, int writing)
{
    unsigned char *p = buf;
    while (size > 0) {
        const ssize_t n = writing ? pwrite(fd, p, size, (off_t)offset) : pread(fd, p, size, (off_t)offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return -1;
        p += n;
        size -= (size_t)n;
        offset += (uint64_t)n;
    }
    return 0;
}

static int read_at(int fd, void *buf, size_t size, uint64_t offset)
{
    return transfer_at(fd, buf, size, offset, 0);
}

/* Clears the mark in the 64-bit file open as `fd`; 0 on success. */
static int clear_mark(int fd, uint64_t file_size)
{
    Elf64_Ehdr eh;
    if (read_at(fd, &eh, sizeof eh, 0) != 0)
        return fail("too short for an ELF header");
    if (eh.e_type != ET_DYN)
        return fail("not a position-independent object");
    if (eh.e_phentsize != sizeof(Elf64_Phdr))
        return fail("unexpected program header size");
    if (eh.e_phoff > file_size)
        return fail("program headers beyond the end of the file");
    for (unsigned i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        const uint64_t at = eh.e_phoff + (uint64_t)i * sizeof ph;
        if (at > file_size || file_size - at < sizeof ph || read_at(fd, &ph, sizeof ph, at) != 0)
            return fail("program headers beyond the end of the file");
        if (ph.p_type != PT_DYNAMIC)
            continue;
        if (ph.p_offset > file_size || file_size - ph.p_offset < ph.p_filesz)
            return fail("dynamic section beyond the end of the file");
        for (uint64_t d_at = 0; ph.p_filesz - d_at >= sizeof(Elf64_Dyn); d_at += sizeof(Elf64_Dyn)) {
            Elf64_Dyn d;
            if (read_at(fd, &d, sizeof d, ph.p_offset + d_at) != 0)
                return fail("cannot read the dynamic section");
            if (d.d_tag == DT_NULL)
                return 0;
            if (d.d_tag != DT_FLAGS_1 || !(d.d_un.d_val & DF_1_PIE))
                continue;
            d.d_un.d_val &= ~(Elf64_Xword)DF_1_PIE;
            if (transfer_at(fd, &d.d_un, sizeof d.d_un, ph.p_offset + d_at + offsetof(Elf64_Dyn, d_un), 1) != 0)
                return fail("cannot write the dynamic section");
        }
        return 0;
    }
    return fail("no dynamic section");
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: clear_pie_flag FILE\n");
        return 2;
    }
    file_name = argv[1];
    const int fd = open(file_name, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return fail(strerror(errno));
    struct stat st;
    unsigned char ident[EI_NIDENT];
    int rc = 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        rc = fail("not a regular file");
    } else if (read_at(fd, ident, sizeof ident, 0) != 0 || memcmp(ident, ELFMAG, SELFMAG) != 0) {
        rc = fail("not an ELF file");
    } else {
        const int data = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
        if (ident[EI_DATA] != data)
            rc = fail("byte order of another machine");
        else if (ident[EI_CLASS] != ELFCLASS64)
            rc = fail("not a 64-bit file");
        else
            rc = clear_mark(fd, (uint64_t)st.st_size);
    }
    if (close(fd) != 0 && rc == 0)
        rc = fail(strerror(errno));
    return rc;
}
