#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
# scripts/release on scratch clones of the tree, tagged for its version:
#   check_release.sh SOURCE
# - it refuses an untagged commit, a tag of another version, changes not
#   committed and notes that disagree, each with its reason;
# - signed with a key made for the test, SHA256SUMS verifies with
#   `sha256sum -c`, it and the tarball verify against the key, and a changed
#   SHA256SUMS does not;
# - a clone elsewhere, at another time, gives the same tarball, bytes and all;
# - the tarball, unpacked where there is no git and with git out of reach,
#   configures, builds and passes the display-free tests, and its
#   scripts/package gives the release's Debian package, dated by the files.
set -euo pipefail
source=$(cd "$1" && pwd)
work=$(mktemp -d)
export GNUPGHOME=$work/gnupg
trap 'gpgconf --kill all 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL $*"; exit 1; }
export GIT_CEILING_DIRECTORIES=$work  # no clone here sees a repository around it
git=(git -c user.name="Konvert release test" -c user.email=release-test@konvert.invalid -c init.defaultBranch=main)
version=$(cmake -DSOURCE="$source" -P "$source/cmake/version.cmake")
name=konvert-$version

# The tree as it is, committed and tagged in a clone of its own.
clone=$work/first/konvert
mkdir -p "$clone"
tar -C "$source" --exclude=./.git --exclude='./build*' --exclude=./.cache -cf - . | tar -C "$clone" -xf -
(cd "$clone" && "${git[@]}" init -q && "${git[@]}" add -A && "${git[@]}" commit -qm "The release" && "${git[@]}" tag "v$version")
# A signing key of the test's own, as a file, and its public half.
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-generate-key "Konvert release test <release-test@konvert.invalid>" ed25519 sign never \
    2>/dev/null
gpg --batch --armor --export-secret-keys >"$work/key.asc"
gpg --batch --export >"$work/public.gpg"

out=$work/out
(cd "$clone" && KONVERT_GPG_KEY=$work/key.asc scripts/release "$out" >"$work/made") || fail "scripts/release failed"
listed=$(cd "$out" && LC_ALL=C ls | tr '\n' ' ')
wanted="SHA256SUMS SHA256SUMS.asc $name-win32.msi $name-win32.zip $name-win64.msi $name-win64.zip $name.tar.gz $name.tar.gz.asc \
konvert_${version}_amd64.deb "
[ "$listed" = "$wanted" ] || fail "the release holds $listed"
(cd "$out" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
[ "$(wc -l <"$out/SHA256SUMS")" = 6 ] || fail "SHA256SUMS does not list the six files: $(cat "$out/SHA256SUMS")"
echo "the release: the tarball, the Debian package, two zips and two installers, and SHA256SUMS that verifies"

# Verified with nothing but the public key.
verify=$work/verify
mkdir -m 700 "$verify"
gpg --homedir "$verify" --batch --quiet --import "$work/public.gpg" 2>/dev/null
for file in SHA256SUMS "$name.tar.gz"; do
    gpg --homedir "$verify" --batch --verify "$out/$file.asc" "$out/$file" 2>/dev/null || fail "$file.asc does not verify"
done
sed 's/^./0/' "$out/SHA256SUMS" >"$work/SHA256SUMS"
if gpg --homedir "$verify" --batch --verify "$out/SHA256SUMS.asc" "$work/SHA256SUMS" 2>/dev/null; then
    fail "the signature verifies a changed SHA256SUMS"
fi
gpgconf --homedir "$verify" --kill all 2>/dev/null || true
echo "the signatures of SHA256SUMS and the tarball verify with the public key, and not a changed SHA256SUMS"

# Another clone, in another folder, made later.
second=$work/second/konvert
"${git[@]}" clone -q "$clone" "$second"
(cd "$second" && scripts/release --source-only "$work/again" >/dev/null) || fail "scripts/release --source-only failed"
cmp "$out/$name.tar.gz" "$work/again/$name.tar.gz" || fail "two clones gave different tarballs"
echo "another clone gives the same tarball, byte for byte"

# The refusals, each before anything is made.
refused() { # refused WHY REASON: scripts/release in the second clone must refuse with REASON
    if (cd "$second" && scripts/release --source-only "$work/refused" >/dev/null 2>"$work/why"); then
        fail "a release of $1 was made"
    fi
    grep -qF "$2" "$work/why" || fail "$1: refused with \"$(cat "$work/why")\", not with \"$2\""
    [ ! -e "$work/refused" ] || fail "$1: refused after making $(ls "$work/refused")"
    echo "refused: $1"
}
(cd "$second" && "${git[@]}" tag -d "v$version" >/dev/null)
refused "an untagged commit" "the commit is not tagged"
(cd "$second" && "${git[@]}" tag "v$version.1")
refused "a commit tagged for another version" "the version in CMakeLists.txt is $version: its tag is v$version"
(cd "$second" && "${git[@]}" tag "v$version" && echo >>CMakeLists.txt)
refused "changes not committed" " M CMakeLists.txt"
(cd "$second" && "${git[@]}" checkout -q CMakeLists.txt && sed -i '1s/, ....-..-..$/, 2000-01-01/' NEWS &&
    "${git[@]}" commit -qam "Notes of another day" && "${git[@]}" tag -f "v$version" >/dev/null)
refused "notes that disagree" "NEWS gives $version of 2000-01-01"

# The tarball alone, with git out of reach: any call of it is written down
# and fails.
plain=$work/plain
mkdir -p "$plain/bin"
printf '#!/bin/sh\necho "git $*" >>"%s"\nexit 127\n' "$work/git-calls" >"$plain/bin/git"
chmod +x "$plain/bin/git"
tar -C "$plain" -xzf "$out/$name.tar.gz"
tree=$plain/$name
(
    cd "$tree"
    export PATH=$plain/bin:$PATH
    unset SOURCE_DATE_EPOCH
    cmake -S . -B build/check -DKONVERT_WERROR=ON >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
    cmake --build build/check -j"$(nproc)" >"$work/build.log" 2>&1 || { tail -n 50 "$work/build.log"; exit 1; }
    ctest --test-dir build/check -L '^display-free$' -j"$(nproc)" --output-on-failure >"$work/ctest.log" 2>&1 ||
        { cat "$work/ctest.log"; exit 1; }
    scripts/package "$plain/deb" >/dev/null 2>"$work/package.log" || { cat "$work/package.log"; exit 1; }
) || fail "the tarball without git did not configure, build, pass its display-free tests and package"
grep -E '^[0-9]+% tests passed' "$work/ctest.log"
[ ! -e "$work/git-calls" ] || fail "building from the tarball called git: $(cat "$work/git-calls")"
cmp "$plain/deb/konvert_${version}_amd64.deb" "$out/konvert_${version}_amd64.deb" ||
    fail "the tarball's own package differs from the release's"
echo "the tarball without git builds, passes the display-free tests and gives the release's package, calling no git"
