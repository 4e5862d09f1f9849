/*
 * Walks a folder tree depth-first without recursion, calling onFile with the full path of each
 * regular file, or link to one, in the order the system lists entries. Each folder is listed
 * completely and closed before its entries are visited, so only one directory handle is open at a
 * time. A stack of Level records holds each folder's listing and the index of its next entry.
 * keepGoing is asked before each entry and can end the walk at once.
 */
#include "dialogs/FolderSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

namespace tallow {

namespace {

enum class Kind { Folder, File, Other };

struct DirEntry {
    std::string name;
    Kind kind;
};

// The entries of one folder in the order the system lists them; the folder
// is closed again before any of them is looked at.
std::vector<DirEntry> ListFolder(const std::string& folder) {
    std::vector<DirEntry> entries;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened yields an empty listing, so it is skipped without any error.
    if (!dir) return entries;
    while (dirent* ent = readdir(dir)) {
        std::string name = ent->d_name;
        if (name == "." || name == "..") continue;
        Kind kind = Kind::Other;
        switch (ent->d_type) {
        case DT_DIR: kind = Kind::Folder; break;
        case DT_REG: kind = Kind::File; break;
        case DT_LNK: kind = Kind::Other; break;  // decided below
        default: break;
        }
        // lstat does not follow links, so a folder is recognised only when it is a real folder and
        // a link to one is never descended into. stat follows links, so a link to a regular file
        // counts as a file, while a link to a folder stays Other.
        if (ent->d_type == DT_LNK || ent->d_type == DT_UNKNOWN) {
            const std::string full = folder + (folder.back() == '/' ? "" : "/") + name;
            struct stat st {};
            if (ent->d_type == DT_UNKNOWN && lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) kind = Kind::Folder;
            else if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                kind = Kind::File;  // a regular file, or a link to one
        }
        entries.push_back({std::move(name), kind});
    }
    closedir(dir);
    return entries;
}

struct Level {
    std::string path;
    std::vector<DirEntry> entries;
    size_t next = 0;
};

}  // namespace

void SearchFolder(const std::string& folder, const std::function<bool()>& keepGoing,
                  const std::function<void(std::string&& path)>& onFile) {
    if (folder.empty()) return;
    std::string root = folder;
    while (root.size() > 1 && root.back() == '/') root.pop_back();

    std::vector<Level> stack;
    stack.push_back({root, ListFolder(root)});
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next >= level.entries.size()) {
            stack.pop_back();
            continue;
        }
        // keepGoing is called only when an entry remains, so walking an empty tree never calls it.
        if (!keepGoing()) return;
        const DirEntry& entry = level.entries[level.next++];
        // For the root "/" no extra slash is added: "/" plus "etc" gives "/etc", not "//etc".
        std::string full = level.path + (level.path == "/" ? "" : "/") + entry.name;
        if (entry.kind == Kind::Folder) {
            std::vector<DirEntry> children = ListFolder(full);
            stack.push_back({std::move(full), std::move(children)});  // invalidates level
        } else if (entry.kind == Kind::File) {
            onFile(std::move(full));
        }
    }
}

}  // namespace tallow
