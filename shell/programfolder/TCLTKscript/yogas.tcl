# Scan for horoscope yogas
#
# Tests the current horoscope (asking for a horoscope file when none is
# current) for classical yogas that depend only on the signs the planets
# occupy in the fixed zodiac (rasi chart), writes each yoga found with the
# planets that make it, followed by its passage of interpretation file 2
# (txtinterpretation/us/inter_us2.txt by default), and says so when none is
# found. The passage identifiers are the yoga names written with
# underscores: Gaja_Kesari, Budha_Aditya, Chandra_Mangala, Ruchaka, Bhadra,
# Hamsa, Malavya, Sasa, Kemadruma.
#
# Sign distances are counted inclusively: the sign itself is the 1st, the
# next the 2nd, and the kendras are the 1st, 4th, 7th and 10th.
#
# A yoga made with a body the chart has no place for (a date outside the
# ephemeris, an old file) is not tested, and the text says so.

namespace eval ::yogas {
    variable unreadable 0
    variable file 2
    variable signs {Aries Taurus Gemini Cancer Leo Virgo Libra Scorpio
                    Sagittarius Capricorn Aquarius Pisces}
    variable names {0 Sun 1 Moon 2 Mercury 3 Venus 4 Mars 5 Jupiter 6 Saturn 7 Ascendant}
    # The five Mahapurusha yogas: planet, yoga, own signs, exaltation sign.
    variable mahapurusha {
        4 Ruchaka {0 7} 9
        2 Bhadra {2 5} 5
        5 Hamsa {8 11} 3
        3 Malavya {1 6} 11
        6 Sasa {9 10} 6
    }
}

# Writes the passage of that identifier, or a note when the file has none.
# A file that cannot be read (not there, or refused because another user
# could change it) is said once, with why, and the reading goes on
# without its passages.
proc ::yogas::passage {id} {
    variable file
    variable unreadable
    if {$unreadable} return
    if {[catch {AstroIdStr2nTxt $id $file} n]} {
        set unreadable 1
        set at [string first ***Error*** $n]
        if {$at > 0} {set n [string range $n 0 [expr {$at - 1}]]}
        PutTxt "(Interpretation file $file cannot be read, so this reading has none of its passages: [string trim $n].)"
        return
    }
    if {$n < 1} {
        PutTxt "(No passage \"$id\" in interpretation file $file.)"
        return
    }
    PutAstroTxt $n $file -notitle
}

proc ::yogas::ordinal {n} {
    switch -- $n {
        1 {return 1st}
        2 {return 2nd}
        3 {return 3rd}
        default {return ${n}th}
    }
}

# The sign of a body in the rasi chart of the fixed zodiac, -1 when the chart
# has no place for it.
proc ::yogas::sign {body} {
    if {[catch {FixSignOccupiedByPlanet $body} s] || $s < 0 || $s > 11} {return -1}
    return $s
}

# Whether the chart has a place for every body given.
proc ::yogas::placed {args} {
    foreach body $args {
        if {[sign $body] < 0} {return 0}
    }
    return 1
}

# The inclusive distance (1..12) from the sign of one body to that of another.
proc ::yogas::distance {from to} {
    return [expr {(([sign $to] - [sign $from] + 12) % 12) + 1}]
}

proc ::yogas::isKendra {d} {
    return [expr {$d == 1 || $d == 4 || $d == 7 || $d == 10}]
}

# "Jupiter in Cancer"
proc ::yogas::where {body} {
    variable signs
    variable names
    return "[dict get $names $body] in [lindex $signs [sign $body]]"
}

proc ::yogas::report {name id text} {
    variable found
    incr found
    PutTxt "$name yoga: $text"
    passage $id
    PutTxt ""
}

proc ::yogas::run {} {
    variable found 0
    variable mahapurusha
    variable names

    if {![IsCurrentHoroscopeValid]} {
        if {[SetCurrentHoroscope -title Horoscope to scan for yogas] == 0} {
            PutTxt "No horoscope was chosen: nothing to scan."
            return
        }
    }

    set who [string trim "[FirstName] [Name]"]
    set title "Yogas of the horoscope of $who"
    PutTxt $title
    PutTxt [string repeat = [string length $title]]
    PutTxt "Born: [BirthDateHourUT] UT"
    PutTxt "Signs of the fixed zodiac (rasi chart)."
    PutTxt "Yogas tested: Gaja Kesari, Budha-Aditya, Chandra-Mangala, Ruchaka, Bhadra, Hamsa, Malavya, Sasa, Kemadruma."
    set unplaced {}
    foreach {body name} $names {
        if {![placed $body]} {lappend unplaced $name}
    }
    if {[llength $unplaced]} {
        PutTxt "This chart has no place for: [join $unplaced {, }]. The yogas made with them are not tested."
    }
    PutTxt ""

    # Gaja Kesari: Jupiter in a kendra from the Moon.
    if {[placed 1 5] && [isKendra [set d [distance 1 5]]]} {
        report "Gaja Kesari" Gaja_Kesari \
            "[where 5], the [ordinal $d] sign from the Moon in [lindex $::yogas::signs [sign 1]]."
    }

    # Budha-Aditya: Mercury with the Sun.
    if {[placed 0 2] && [sign 0] == [sign 2]} {
        report "Budha-Aditya" Budha_Aditya "the Sun and Mercury together in [lindex $::yogas::signs [sign 0]]."
    }

    # Chandra-Mangala: Mars with the Moon.
    if {[placed 1 4] && [sign 1] == [sign 4]} {
        report "Chandra-Mangala" Chandra_Mangala "the Moon and Mars together in [lindex $::yogas::signs [sign 1]]."
    }

    # The Mahapurusha yogas: the planet in its own or exaltation sign and in a
    # kendra from the ascendant.
    foreach {body name own exaltation} $mahapurusha {
        if {![placed $body 7]} continue
        set s [sign $body]
        if {$s in $own} {
            set dignity "its own sign"
        } elseif {$s == $exaltation} {
            set dignity "its sign of exaltation"
        } else {
            continue
        }
        set d [distance 7 $body]
        if {[isKendra $d]} {
            report $name $name "[where $body], $dignity, in the [ordinal $d] sign from the Ascendant in [lindex $::yogas::signs [sign 7]]."
        }
    }

    # Kemadruma: no planet but the Sun (Mars, Mercury, Jupiter, Venus,
    # Saturn) in the 2nd or the 12th sign from the Moon.
    set near {}
    foreach body {2 3 4 5 6} {
        set d [distance 1 $body]
        if {$d == 2 || $d == 12} {lappend near $body}
    }
    if {[placed 1 2 3 4 5 6] && [llength $near] == 0} {
        report Kemadruma Kemadruma "the Moon in [lindex $::yogas::signs [sign 1]] with no planet (the Sun apart) in the 2nd or the 12th sign from it."
    }

    if {$found == 0} {
        PutTxt "None of the yogas tested was found in this horoscope."
    } else {
        PutTxt "Yogas found: $found."
    }
}

::yogas::run
