// Units of one name share one matrix, so a name that is made up must never be that of a different magnet.
#pragma once

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/model/unit.h"

namespace kesta {

/// Whether two units differ in nothing but their names and chambers, and so have the same matrix.
bool IsSameMagnet(Unit one, const Unit& other);

/// The names of a lattice, and those made for it in the course of one command.
class FamilyNames {
public:
    explicit FamilyNames(std::span<const Unit> lines);

    /// A name for the new family of `unit`: `stem` and `mark`, if that is free or belongs to just such a unit of the
    /// lattice. Otherwise "~2", "~3" ... goes between the two, again taking the first that is free or held by just such
    /// a unit. The stem is cut as needed. No name is given out twice.
    NameText Claim(const Unit& unit, std::string_view stem, std::string_view mark);

private:
    struct Holder {
        Unit Member;
        bool Claimed = false;
        int LastVariant = 1;
    };
    std::unordered_map<NameText, Holder> holders_;
};

/// A family that came into a lattice under a name that the lattice gives to units with other values, and the name of
/// its own that it took instead.
struct FamilyRename {
    NameText From;
    NameText To;

    bool operator==(const FamilyRename&) const = default;
};

bool IsNameInUse(std::span<const Unit> lines, const NameText& name);

/// Gives `newName` to every line named exactly `presentName`, and returns how many there were.
int RenameFamily(std::span<Unit> lines, const NameText& presentName, const NameText& newName);

}  // namespace kesta
