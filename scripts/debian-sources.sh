#!/usr/bin/env bash
# Prints this machine's apt entries for one Debian suite and its siblings (CODENAME,
# CODENAME-updates, CODENAME-security, ...) as one-line sources of type TYPE, read from both the
# one-line and the deb822 forms in the places apt reads (so APT_CONFIG moves them too); entries
# of other suites (third-party archives) are left out. So scripts can reach the machine's own
# mirrors without naming one.
#
#   debian-sources.sh TYPE CODENAME    (TYPE: deb or deb-src)
set -euo pipefail
type=${1:?usage: debian-sources.sh deb|deb-src CODENAME}
codename=${2:?usage: debian-sources.sh deb|deb-src CODENAME}
eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"

for f in "$list" "$parts"*.list; do
  [[ -f $f ]] || continue
  awk -v c="$codename" -v t="$type" '
    $1 == "deb" {
      i = 2
      if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
      if ($(i + 1) ~ "^" c "(-|$)") { $1 = t; print }
    }' "$f"
done
for f in "$parts"*.sources; do
  [[ -f $f ]] || continue
  awk -v c="$codename" -v t="$type" '
    function flush(   i, n, s, u, sn, un) {
      if (types ~ /(^| )deb( |$)/ && enabled != "no") {
        un = split(uris, u, " "); sn = split(suites, s, " ")
        for (i = 1; i <= un; i++) for (n = 1; n <= sn; n++)
          if (s[n] ~ "^" c "(-|$)")
            printf "%s %s%s %s %s\n", t, (signed != "" ? "[signed-by=" signed "] " : ""), u[i], s[n], comps
      }
      types = uris = suites = comps = signed = enabled = ""
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    {
      key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, ""); val = $0
      if (key == "types") types = val; else if (key == "uris") uris = val
      else if (key == "suites") suites = val; else if (key == "components") comps = val
      else if (key == "signed-by") signed = val; else if (key == "enabled") enabled = tolower(val)
    }
    END { flush() }' "$f"
done
