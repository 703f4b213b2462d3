#!/usr/bin/perl
# Writes a small MaxMind DB country database with Debian's writer (libmaxmind-db-writer-perl), in the
# record layout of the GeoLite2-Country and DB-IP Lite Country databases.
# Usage: write-country-mmdb.pl OUTPUT LAYOUT DATABASE_TYPE < RANGES
#   LAYOUT: ipv4    a tree of IPv4 addresses
#           ipv6    a tree of IPv6 addresses with the IPv4 space at ::/96 and ::ffff:0:0/96 aliased
#                   to it, as the published databases are
#           mapped  a tree of IPv6 addresses holding the IPv4 ranges under ::ffff:0:0/96 only
#   RANGES: one "first,last,FIELD,CODE[,NAME]" line per range; FIELD is "country" (the record's
#           country), "registered" (only a registered country) or "continent" (neither: a continent
#           only). IPv6 ranges are written as they are.
use strict;
use warnings;

use MaxMind::DB::Writer::Tree;

my ($output, $layout, $type) = @ARGV;
die "usage: write-country-mmdb.pl OUTPUT ipv4|ipv6|mapped DATABASE_TYPE < RANGES\n"
    unless defined $type && $layout =~ /^(ipv4|ipv6|mapped)$/;

my %types = (
    continent          => 'map',
    country            => 'map',
    registered_country => 'map',
    names              => 'map',
    code               => 'utf8_string',
    iso_code           => 'utf8_string',
    en                 => 'utf8_string',
    'zh-CN'            => 'utf8_string',
    geoname_id         => 'uint32',
);

my $tree = MaxMind::DB::Writer::Tree->new(
    ip_version               => $layout eq 'ipv4' ? 4 : 6,
    record_size              => 24,
    database_type            => $type,
    languages                => ['en', 'zh-CN'],
    description              => { en => 'Test country database' },
    alias_ipv6_to_ipv4       => $layout eq 'ipv6' ? 1 : 0,
    remove_reserved_networks => 0,
    map_key_type_callback    => sub { $types{ $_[0] } },
);

my $geoname = 1000;
while (my $line = <STDIN>) {
    chomp $line;
    next if $line eq '' || $line =~ /^#/;
    my ($first, $last, $field, $code, $name) = split /,/, $line;
    my $place = { geoname_id => ++$geoname, iso_code => $code, names => { en => $name // $code } };
    my %record = (continent => { code => 'EU', geoname_id => 6255148, names => { en => 'Europe' } });
    $record{country} = $place if $field eq 'country';
    $record{registered_country} = $place if $field eq 'registered';
    if ($layout eq 'mapped' && $first !~ /:/) {
        $first = "::ffff:$first";
        $last  = "::ffff:$last";
    }
    $tree->insert_range($first, $last, \%record);
}

open my $fh, '>:raw', $output or die "cannot write $output: $!\n";
$tree->write_tree($fh);
close $fh or die "cannot write $output: $!\n";
