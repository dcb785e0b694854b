# Sourced, not run: debian_mirror [root] prints the mirror of the Debian archive that
# this machine's apt takes its packages from, read from <root>/etc/apt (root defaults
# to /): the first entry of the archive itself, in the order apt reads its sources
# (sources.list, then sources.list.d/ by name, one-line *.list and deb822 *.sources).
# The archive's entry is a "deb" entry, not disabled, for the machine's own release
# (VERSION_CODENAME of os-release) or one of Debian's suite names; the security
# archive's, the updates', backports' and other vendors' suites are not it. An entry
# apt reads through a mirror list file (mirror+file:) gives that list's first mirror;
# one that debootstrap cannot fetch from (cdrom:, tor+...) is passed over.
# Where none is found it says why on stderr and returns 1.

# Prints the value of a key of an os-release file, without its quotes. Parsed rather
# than sourced: the file is read, never run.
_debian_mirror_os_release() {
  awk -F= -v key="$2" '$1 == key { v = substr($0, length(key) + 2); gsub(/^["'\'']|["'\'']$/, "", v); print v; exit }' "$1"
}

# The URIs of the archive's entries in one file, in order. $1 format (list or
# sources), $2 the file, $3 the suites that name the archive, space separated.
_debian_mirror_entries() {
  awk -v format="$1" -v suites="$3" '
    function reset() { split("", field); key = "" }
    # A deb822 paragraph: a "deb" entry, not disabled, for one of the suites.
    function flush(   n, i, t, s, u, ok) {
      n = split(field["types"], t)
      for (i = 1; i <= n; i++) if (t[i] == "deb") ok = 1
      if (tolower(field["enabled"]) ~ /^[ \t]*no[ \t]*$/) ok = 0
      if (ok) {
        ok = 0
        n = split(field["suites"], s)
        for (i = 1; i <= n; i++) if (s[i] in archive) ok = 1
      }
      if (ok) {
        n = split(field["uris"], u)
        for (i = 1; i <= n; i++) print u[i]
      }
      reset()
    }
    BEGIN { n = split(suites, a); for (i = 1; i <= n; i++) archive[a[i]] = 1; reset() }
    format == "list" {
      line = $0
      sub(/#.*/, "", line)
      if (line !~ /^[ \t]*deb[ \t]/) next
      sub(/^[ \t]*deb[ \t]+/, "", line)
      if (line ~ /^\[/) {
        if (!(p = index(line, "]"))) next
        line = substr(line, p + 1)
      }
      if (split(line, f) >= 2 && (f[2] in archive)) print f[1]
      next
    }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (key != "") field[key] = field[key] " " $0; next }
    {
      if (!(p = index($0, ":"))) next
      key = tolower(substr($0, 1, p - 1))
      field[key] = substr($0, p + 1)
    }
    END { if (format == "sources") flush() }
  ' "$2"
}

debian_mirror() {
  local root=${1:-} id codename suites file format uri path
  local hint="set VARNEL_DEBIAN_MIRROR to the Debian mirror to use"
  if [ ! -r "$root/etc/os-release" ]; then
    echo "debian-check: no $root/etc/os-release, so no Debian apt sources to take a mirror from; $hint" >&2
    return 1
  fi
  id=$(_debian_mirror_os_release "$root/etc/os-release" ID)
  if [ "$id" != debian ]; then
    echo "debian-check: this machine is not Debian (ID=${id:-none} in $root/etc/os-release), so its apt sources name no Debian mirror; $hint" >&2
    return 1
  fi
  codename=$(_debian_mirror_os_release "$root/etc/os-release" VERSION_CODENAME)
  suites="$codename stable oldstable oldoldstable testing unstable sid"

  # apt reads sources.list, then sources.list.d by name, whatever the format.
  local LC_ALL=C files=()
  for file in "$root"/etc/apt/sources.list "$root"/etc/apt/sources.list.d/*; do
    if [[ -f $file && ($file == *.list || $file == *.sources) ]]; then
      files+=("$file")
    fi
  done

  for file in "${files[@]}"; do
    format=list
    if [[ $file == *.sources ]]; then format=sources; fi
    while IFS= read -r uri; do
      case $uri in
        mirror+file:*)
          path=${uri#mirror+file:}
          path=/${path#"${path%%[!/]*}"}
          uri=$(awk '!/^[ \t]*(#|$)/ { print $1; exit }' "$root$path" 2>/dev/null || true)
          ;;
      esac
      case $uri in
        http://?* | https://?* | file:/?*)
          echo "$uri"
          return 0
          ;;
      esac
    done < <(_debian_mirror_entries "$format" "$file" "$suites")
  done
  echo "debian-check: found no entry of the Debian archive (suites: ${suites# }) in $root/etc/apt/sources.list or $root/etc/apt/sources.list.d/; $hint" >&2
  return 1
}
