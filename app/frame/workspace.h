// The workspace: the folder holding the carried tools, pictures and language
// files, and every working file. It is the current folder whenever a tool
// runs, since job scripts and tool calls name their files relative to it.
#pragma once

#include "common/result.h"

#include <QString>
#include <string>
#include <vector>

class Registry;
struct IconPicture;

// One carried file: the resource it comes from and the name it is written
// under. Programs are written executable.
struct CarriedFile {
    std::string resource;
    std::string file;
    bool program = false;
};

// The carried files in extraction order ("mplayenc" appears twice: it is
// written as "mencoder" and as "mplayer").
const std::vector<CarriedFile>& CarriedFiles();

// The workspace folder, with a trailing "/". Reads TempRep from the settings
// key; an empty value or the shared "/tmp" is replaced by the private
// temporary folder, which is stored. A stored value without its trailing "/"
// stays stored as it is.
QString WorkspaceFolder(Registry& registry);

// The subtitle font: the stored FontFile2, else the workspace's Vera.ttf or
// a system sans font (the choice is stored, even when empty). Sets subSize
// to the stored SubSize or "auto".
QString FntFile(Registry& registry, const QString& workspace, QString* subSize);

// The program's icon as it is carried, one picture per size, for the
// desktop entries.
std::vector<IconPicture> CarriedIcons();

// True when a carried resource of that name exists (names match without
// regard to case).
bool HasCarriedResource(const QString& resource);

// Writes the carried resource to fileName, replacing any existing file.
// Failures leave no partial file and are reported only by the result.
bool UnpackResource(const QString& resource, const QString& fileName, bool program = false);

// Makes directory current, writes every carried file into it (going on
// past a file that cannot be written), then makes workspace current again.
// Fails when directory cannot be entered or the disk refused a file,
// naming the first such failure (and a full disk).
[[nodiscard]] Status UnpackTools(const QString& directory, const QString& workspace);

// Makes the workspace private (created, refused or repaired by
// MakePrivateFolder) and writes the carried files into it. Fails with the
// reason (a refused folder, a full disk...) when it cannot be used.
[[nodiscard]] Status PrepareWorkspace(const QString& workspace);

// Deletes the carried and working files from the workspace (each only when
// present; failures ignored). A leftover "mplayer" folder that cannot be
// removed stops the deletions there and gives false. Nothing is deleted in
// a workspace that is refused as not private.
bool ClearWorkspace(const QString& workspace);

// Deletes the player's frame pictures "00000*.jpg".
void RemoveWorkspacePictures(const QString& workspace);
