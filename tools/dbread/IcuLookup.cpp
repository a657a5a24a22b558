// The engine looks for the ICU libraries by trying versioned names one after another
// ("libicuuc.so.5", "libicuuc.so.5_2", "libicuuc.so.52", "libicuuc.so.4", ... until it
// reaches the installed version), each a dlopen with a full library search. That is some 470
// failed searches, and each one maps and unmaps the loader's cache: most of the reader's
// start-up time, paid again for every file read.
//
// This process already holds the system's ICU (Qt is linked against it). A bare ICU library
// name is therefore looked for in that library's folder alone: a name that is there loads as
// before (the installed version is found at once, already in memory), any other fails at once
// with the loader's own "No such file" error and the engine tries its next name. Every other
// dlopen goes to the loader unchanged; without an ICU in the process nothing is changed.
//
// The executable exports this dlopen (see CMakeLists.txt), so it stands in front of the C
// library's for the engine's plugins too.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>

namespace {

using DlOpen = void *(*)(const char *, int);

// The folder of the ICU common library in memory ("" when there is none), with a trailing '/'.
std::string findIcuFolder()
{
    std::string folder;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) -> int {
            const char *path = info->dlpi_name;
            const char *slash = path ? std::strrchr(path, '/') : nullptr;
            if (!slash || std::strncmp(slash + 1, "libicuuc.so.", 12) != 0)
                return 0;
            static_cast<std::string *>(data)->assign(path, size_t(slash - path + 1));
            return 1;
        },
        &folder);
    return folder;
}

bool isIcuName(const char *file)
{
    return file && !std::strchr(file, '/')
        && (std::strncmp(file, "libicuuc.so.", 12) == 0 || std::strncmp(file, "libicui18n.so.", 14) == 0);
}

} // namespace

extern "C" void *dlopen(const char *file, int mode)
{
    static const DlOpen next = reinterpret_cast<DlOpen>(dlsym(RTLD_NEXT, "dlopen"));
    if (isIcuName(file)) {
        static const std::string folder = findIcuFolder();
        if (!folder.empty())
            return next((folder + file).c_str(), mode);
    }
    return next(file, mode);
}
