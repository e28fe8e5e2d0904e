/* The least a script run can cost: the system calls it cannot do without and
 * nothing else. Reads the mapper name file and the script in one go each, then
 * per OPEN entry opens the ROM, reads the four bytes at offset 4 and closes it,
 * per SAVE entry opens it, writes the four bytes at offset 4 and closes it.
 * SET entries change a value in memory. No case matching, no checks: the
 * script must spell every name as on disk. With --checked it also makes the
 * one check ombrix-run must make of every ROM it opens, that it is a regular
 * file (an fstat after the open). bench/runner_floor.sh runs it side by side
 * with ombrix-run on the same script. With --list it only lists a folder, the
 * one listing a script run makes of a folder whose names it spells in another
 * case (bench/script_throughput.sh).
 *
 * Usage: syscall_floor [--checked] MAPPER-FILE SCRIPT
 *        syscall_floor --list FOLDER */
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char buffer[1 << 20];

static long ReadWhole(const char* path, char* into, long room) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    long size = 0;
    long count;
    while (size < room && (count = read(fd, into + size, (size_t)(room - size))) > 0) {
        size += count;
    }
    close(fd);
    return size;
}

static int List(const char* path) {
    DIR* folder = opendir(path);
    if (folder == NULL) {
        return 2;
    }
    while (readdir(folder) != NULL) {
    }
    closedir(folder);
    return 0;
}

static int checked = 0;

static int OpenRom(const char* path, int flags) {
    int fd = open(path, flags | O_CLOEXEC);
    struct stat status;
    if (fd >= 0 && checked && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        return -1;
    }
    return fd;
}

int main(int argc, char** argv) {
    static char names[64 * 1024];
    if (argc == 3 && strcmp(argv[1], "--list") == 0) {
        return List(argv[2]);
    }
    if (argc == 4 && strcmp(argv[1], "--checked") == 0) {
        checked = 1;
        ++argv;
        --argc;
    }
    if (argc != 3 || ReadWhole(argv[1], names, sizeof names) < 0) {
        return 2;
    }
    long size = ReadWhole(argv[2], buffer, sizeof buffer - 1);
    if (size < 0) {
        return 2;
    }
    buffer[size] = '\0';
    unsigned char header[4] = {1, 0, 0, 0};
    for (char* entry = buffer; *entry != '\0';) {
        char* end = entry + strcspn(entry, "\r\n");
        char* next = end + strspn(end, "\r\n");
        *end = '\0';
        if (strncmp(entry, "OPEN ", 5) == 0) {
            int fd = OpenRom(entry + 5, O_RDONLY);
            if (fd < 0 || pread(fd, header, 4, 4) != 4) {
                return 1;
            }
            close(fd);
        } else if (strncmp(entry, "SAVE ", 5) == 0) {
            int fd = OpenRom(entry + 5, O_RDWR);
            if (fd < 0 || pwrite(fd, header, 4, 4) != 4) {
                return 1;
            }
            close(fd);
        } else if (strncmp(entry, "SET MAP ", 8) == 0) {
            int mapper = atoi(entry + 8);
            header[2] = (unsigned char)((header[2] & 0x0F) | ((mapper & 0x0F) << 4));
            header[3] = (unsigned char)(mapper & 0xF0);
        } else if (strncmp(entry, "SET PRG ", 8) == 0) {
            header[0] = (unsigned char)atoi(entry + 8);
        }
        entry = next;
    }
    return 0;
}
