# Interpreter an horoscope
#
# Writes the birth data of the current horoscope (asking for a horoscope file
# when none is current), then, body by body, its sign, its house and the
# Hindu aspects it casts, each followed by its passage of interpretation
# file 1 (txtinterpretation/us/inter_us1.txt by default).
#
# Passage identifiers of file 1:
#   <Body>_in_<Sign>         a body (or the Ascendant, the Midheaven) in a sign
#   <Body>_house_<n>         a body in house n (1..12)
#   <Body>_aspects_<Body>    the first body casts a Hindu aspect on the second
# Signs follow the zodiac of the options (fixed or movable); houses follow
# the options' house direction and cusp placement.
#
# What a chart has no value for is said in the text, and the reading goes
# on: a body without a place (a date outside the ephemeris, an old file) has
# no sign, house or aspect; a body between house cusps that the chart's house
# system could not place (Placidus far north, say) has no house.

namespace eval ::interpre {
    variable unreadable 0
    variable file 1
    # Body numbers of the commands and the names the passages use.
    variable bodies {0 Sun 1 Moon 2 Mercury 3 Venus 4 Mars 5 Jupiter 6 Saturn
                     9 Rahu 10 Ketu 11 Uranus 12 Neptune 13 Pluto}
    variable points {7 Ascendant 8 Midheaven}
    variable signs {Aries Taurus Gemini Cancer Leo Virgo Libra Scorpio
                    Sagittarius Capricorn Aquarius Pisces}
}

# Writes the passage of that identifier, or a note when the file has none.
# A file that cannot be read (not there, or refused because another user
# could change it) is said once, with why, and the reading goes on
# without its passages.
proc ::interpre::passage {id} {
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

proc ::interpre::ordinal {n} {
    switch -- $n {
        1 {return 1st}
        2 {return 2nd}
        3 {return 3rd}
        default {return ${n}th}
    }
}

# The sign (0..11) of a body in the rasi chart of that zodiac, or -1 when the
# chart has no place for it.
proc ::interpre::signOf {number zodiac} {
    if {[catch {SignOfPlanet $number $zodiac -rasi} sign] || $sign < 0 || $sign > 11} {
        return -1
    }
    return $sign
}

# The degrees within the sign of a longitude, as FormatSignLongitude writes them.
proc ::interpre::inSign {longitude} {
    set text [string trim [FormatSignLongitude $longitude]]
    return [lindex [split $text " "] 0]
}

proc ::interpre::run {} {
    variable bodies
    variable points
    variable signs

    if {![IsCurrentHoroscopeValid]} {
        if {[SetCurrentHoroscope -title Horoscope to interpret] == 0} {
            PutTxt "No horoscope was chosen: nothing to interpret."
            return
        }
    }

    # The zodiac and the houses as the options set them.
    if {[GetAstroType] == 1} {
        set zodiac -mov
        set zodiacName movable
    } else {
        set zodiac -fix
        set zodiacName fixed
    }
    set direction [expr {[isSHSD] ? "-shsd" : "-shod"}]
    set center [expr {[isHouseCuspCenter] ? "-center" : "-nocenter"}]

    set who [string trim "[FirstName] [Name]"]
    set title "Interpretation of the horoscope of $who"
    PutTxt $title
    PutTxt [string repeat = [string length $title]]
    PutTxt ""
    PutTxt "Name: $who"
    switch -- [Sex] {
        M {PutTxt "Sex: male"}
        F {PutTxt "Sex: female"}
    }
    PutTxt "Born: [BirthDateHourUT] UT"
    set place {}
    foreach part [list [BirthCity] [BirthCounty] [BirthState] [BirthCountry]] {
        if {[string trim $part] ne ""} {lappend place [string trim $part]}
    }
    if {[llength $place]} {PutTxt "Place: [join $place {, }]"}
    PutTxt "Longitude: [string trim [LongitudeOfBirthPlace]]   Latitude: [string trim [LatitudeOfBirthPlace]]"
    PutTxt "Zodiac: $zodiacName   Houses: [TypeOfHouse -name]"
    PutTxt ""

    foreach {number key} $points {
        set sign [signOf $number $zodiac]
        if {$sign < 0} {
            PutTxt "This chart has no place for the $key."
            PutTxt ""
            continue
        }
        set signName [lindex $signs $sign]
        PutTxt "$key in $signName ([inSign [LongOfPlanet $number $zodiac]])"
        passage ${key}_in_$signName
        PutTxt ""
    }

    foreach {number key} $bodies {
        PutTxt $key
        PutTxt [string repeat - [string length $key]]
        set sign [signOf $number $zodiac]
        if {$sign < 0} {
            PutTxt "$key has no place in this chart: no sign, house or aspect."
            PutTxt ""
            continue
        }
        set signName [lindex $signs $sign]
        set retro [expr {[PlanetIsRetro $number] ? ", retrograde" : ""}]
        PutTxt "$key in $signName ([inSign [LongOfPlanet $number $zodiac]]$retro)"
        passage ${key}_in_$signName
        PutTxt ""

        if {[catch {HouseOfPlanet $number -rasi $direction $center} house]} {
            PutTxt "$key is in no house: the [TypeOfHouse -name] cusps around it are undefined in this chart."
        } else {
            PutTxt "$key in the [ordinal $house] house"
            passage ${key}_house_$house
        }
        PutTxt ""

        # A body without a place casts no aspect and receives none.
        set aspected {}
        foreach {other otherKey} $bodies {
            if {$other == $number} continue
            if {[catch {HAspectedBy $other $number -rasi} aspects]} continue
            if {$aspects} {lappend aspected $other $otherKey}
        }
        if {[llength $aspected] == 0} {
            PutTxt "$key casts no Hindu aspect on another body."
            PutTxt ""
        }
        foreach {other otherKey} $aspected {
            set distance [expr {(([SignOfPlanet $other -fix -rasi] - [SignOfPlanet $number -fix -rasi] + 12) % 12) + 1}]
            PutTxt "$key aspects $otherKey ([ordinal $distance] sign from $key)"
            passage ${key}_aspects_$otherKey
            PutTxt ""
        }
    }
}

::interpre::run
