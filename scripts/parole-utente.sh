#!/usr/bin/env bash
# The program's texts say what they say in plain Italian: no apostrophe standing for an accent
# ("E'" for "È", "attivita'"), no "flag" (a box is ticked), no sending the user to the README, one
# name of the registry ("Anagrafica centrale"), no "compiltato". Scans the string literals of the
# program's sources (the tests, the benchmarks and the engines' SQL left out) and the field
# descriptions, titles and captions of the model files shown to the user. Prints every line that
# breaks the rule and fails when there is one.
# Use: parole-utente.sh [source folder].
set -euo pipefail
radice="${1:-$(dirname "$0")/..}"
cd "$radice"

sorgenti=$(find . \( -name tests -o -name bench -o -name 'build*' -o -name .git -o -name dialetti \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print)
modello=$(find model -type f \( -name '*.res' -o -name '*.msk' -o -name '*.layout' \))

# shellcheck disable=SC2086
trovate=$(perl -ne '
    BEGIN {
        # An accent written as an apostrophe: "E'"'"'" alone, or a vowel closing a word; "po'"'"'"
        # is the one word written so.
        $accento = qr/(?:^|[^A-Za-z])[EeAaIiOoUu]'"'"'(?:[^A-Za-z]|$)|[A-Za-z]{2,}[aeiouAEIOU]'"'"'(?:[^A-Za-z]|$)/;
    }
    my $riga = $_;
    my @testi;
    if ($ARGV =~ /\.(cpp|h)$/) {
        # The string literals, once the character literals that would split them are gone; a
        # literal that is only a column'"'"'s name ("flag") is no text for the user. The separate
        # program named after the registry (code ZAU) keeps its name.
        next if $riga =~ /"ZAU"/;
        (my $senza = $riga) =~ s/u?'"'"'(?:\\.|[^'"'"'\\])'"'"'//g;
        @testi = grep { $_ ne "flag" } ($senza =~ /"((?:[^"\\]|\\.)*)"/g);
        next if $senza =~ m{^\s*//};
    } else {
        # The model'"'"'s captions, not its comments nor the definitions'"'"' column names.
        next if $riga =~ /^\s*;/ || ($ARGV =~ /\.res$/ && $riga =~ /^\[/);
        @testi = ($riga);
    }
    for my $t (@testi) {
        (my $s = $t) =~ s/\bpo'"'"'//g;
        if ($s =~ $accento || $t =~ /\bflag\b|compiltato|README|anagrafica unica/i) {
            print "$ARGV:$.: $riga";
            last;
        }
    }
} continue {
    close ARGV if eof;
' $sorgenti $modello)

if [ -n "$trovate" ]; then
    echo "Testi per l'utente da scrivere in italiano semplice:"
    echo "$trovate"
    exit 1
fi
echo "Nessun testo con apostrofi al posto degli accenti o parole tecniche."
